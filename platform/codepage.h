#pragma once
// Code page 1251 <-> UTF-8, and the tests for characters of the code page's upper half.
//
// The device keeps its texts in 8-bit code page 1251; the program keeps UTF-8 everywhere.

#include <cstddef>
#include <string>
#include <string_view>

namespace trv {

// Every byte becomes its character; 0x98, unassigned in the code page, becomes U+FFFD.
std::string Cp1251ToUtf8(std::string_view bytes);

// Characters the code page lacks (and malformed UTF-8 bytes) become '?'.
std::string Utf8ToCp1251(std::string_view text);

// Number of characters (code points) in a UTF-8 text; a malformed byte counts as one.
std::size_t Utf8Length(std::string_view text);

// The first maxChars characters of a UTF-8 text, never cutting a character in two.
std::string Utf8Prefix(std::string_view text, std::size_t maxChars);

// True when the text holds one of the 128 characters that code page 1251 gives to its bytes
// 0x80-0xFF, where the unassigned 0x98 counts as U+FFFD. This is the test the settings file
// applies to a stored time header.
bool ContainsCp1251UpperHalf(std::string_view text);

// True when the text holds one of the 127 characters assigned to bytes 0x80-0xFF (0x98, having
// none, does not count). This is the test applied to texts entered on the common parameters page.
bool ContainsCp1251AssignedUpperHalf(std::string_view text);

}  // namespace trv
