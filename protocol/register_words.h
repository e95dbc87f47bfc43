#pragma once
// The building blocks shared by the register block codecs: how bytes, 16-bit, 32-bit, float,
// one-byte and text fields sit in the device's holding registers.
//
// A register travels high byte first; a 32-bit value takes two registers, high word first;
// floats are IEEE 754 single precision. Texts are code page 1251 bytes packed two to a register,
// the first byte in the high half.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace trv {

// One register block of the device: its first register and its length.
struct SRegisterBlock {
    std::uint16_t first;
    std::uint16_t count;
};

// The registers of an answer's data bytes; nullopt when the byte count is odd.
std::optional<std::vector<std::uint16_t>> WordsFromBytes(std::span<const std::uint8_t> bytes);

// The registers as they go on the line, two bytes each, high byte first.
std::vector<std::uint8_t> BytesFromWords(std::span<const std::uint16_t> words);

// A 32-bit value from two registers, high word first; and its two registers.
std::uint32_t Get32(std::span<const std::uint16_t> words, std::size_t at);
void Put32(std::span<std::uint16_t> words, std::size_t at, std::uint32_t value);

float GetFloat(std::span<const std::uint16_t> words, std::size_t at);
void PutFloat(std::span<std::uint16_t> words, std::size_t at, float value);

// A field the record holds in 32 bits but whose values fit in one byte is written with a zero
// high byte and the field's low 8 bits; reading takes the whole register.
constexpr std::uint16_t ByteFieldWord(std::uint32_t value) {
    return static_cast<std::uint16_t>(value & 0xFFu);
}

constexpr std::uint16_t BoolWord(bool value) { return value ? 1 : 0; }

// The bytes of registers [at, at + count), high byte of each first.
std::vector<std::uint8_t> UnpackBytes(std::span<const std::uint16_t> words, std::size_t at,
                                      std::size_t count);

// Packs bytes into registers from `at` on, two per register; an odd last byte gets a zero low
// half. The caller makes sure the registers exist.
void PackBytes(std::span<std::uint16_t> words, std::size_t at, std::span<const std::uint8_t> bytes);

// A device text slot: the text in code page 1251, cut to maxBytes and zero-padded to slotBytes
// (maxBytes <= slotBytes). Characters the code page lacks become '?'.
std::vector<std::uint8_t> EncodeTextSlot(std::string_view utf8, std::size_t maxBytes,
                                         std::size_t slotBytes);

// The text of a slot's bytes: up to the first zero byte, converted from code page 1251.
std::string DecodeTextSlot(std::span<const std::uint8_t> slot);

}  // namespace trv
