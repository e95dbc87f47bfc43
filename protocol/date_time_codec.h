#pragma once
// Block 0x0080: the device clock (second, minute, hour, day, month, four-digit year).

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "protocol/records/device_records.h"
#include "protocol/register_words.h"

namespace trv {

inline constexpr SRegisterBlock kDateTimeBlock{0x0080, 6};

// The first five fields go as their low byte (high byte 0), the year with all 16 bits.
std::array<std::uint16_t, 6> EncodeDateTime(const STrvDateTime& record);

// nullopt unless exactly the block's registers are given.
std::optional<STrvDateTime> DecodeDateTime(std::span<const std::uint16_t> words);

}  // namespace trv
