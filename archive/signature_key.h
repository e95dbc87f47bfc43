#pragma once
// The 16-byte key of the line signatures, as the user gives it: a text or a key file.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace trv {

using SignatureKey = std::array<std::uint8_t, 16>;

// The key of a key text (UTF-8), which holds at most 32 characters, counted as UTF-16 units as
// the key field counts them:
//   - 32 characters: 16 bytes in hexadecimal, two digits a byte, high half first. Lower-case
//     digits are read as hexadecimal too; any other character refuses the text (none).
//   - 1 to 31 characters: the first 8 characters, padded with NULs to 8, as 16 bytes: each
//     character's UTF-16 unit, low byte first.
//   - empty, or more than 32 characters: none.
std::optional<SignatureKey> SignatureKeyFromText(std::string_view text);

// The key as 32 capital hexadecimal digits (the form the key field shows).
std::string SignatureKeyToText(const SignatureKey& key);

// The first 16 bytes of a key file; a shorter file gives zeros for the missing bytes. None when
// the file cannot be opened or read.
std::optional<SignatureKey> ReadSignatureKeyFile(const std::string& path);

// How reading a key file that must hold the key and nothing else ended.
enum class EKeyFileRead { Read, CannotOpen, WrongSize };

// The key of a file of exactly 16 bytes. A shorter file would give a key padded with zeros and a
// text file holding the 32 digits would give its first 16 characters as bytes: every signature
// would then fail against a key nobody meant. A folder or a special file cannot be opened.
EKeyFileRead ReadExactSignatureKeyFile(const std::string& path, SignatureKey& key);

// Writes the key file (the 16 bytes) through a replacing file, so that an interrupted save never
// leaves a broken key under the name; a file that was there keeps its permissions, also a
// read-only one. False (errno set) when the file cannot be written; the old file is then untouched.
bool WriteSignatureKeyFile(const std::string& path, const SignatureKey& key);

// Value of a hexadecimal digit 0-9, A-F or a-f; -1 for any other character.
int HexDigitValue(char c);

}  // namespace trv
