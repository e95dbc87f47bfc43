#pragma once
// Block 0x4100: the four archive texts of the common parameters (time column header, no-data
// text, time-out text, poll error text), which only firmware above 1.44 has (firmware_version.h).
// 124 bytes in four slots of 31; each slot holds at most 30 code page 1251 bytes and zeros.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "protocol/records/device_records.h"
#include "protocol/register_words.h"

namespace trv {

inline constexpr SRegisterBlock kArchiveTextsBlock{0x4100, 62};
inline constexpr std::size_t kArchiveTextSlotBytes = 31;

// The record's four texts, each cut to 30 bytes of code page 1251.
std::array<std::uint16_t, 62> EncodeArchiveTexts(const SGlobalArchiveParameters& record);

// Sets the record's four texts from the block (each slot's first 30 bytes, up to the first zero).
// False, leaving the record alone, unless exactly the block's registers are given.
bool DecodeArchiveTexts(std::span<const std::uint16_t> words, SGlobalArchiveParameters& record);

}  // namespace trv
