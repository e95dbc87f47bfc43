#pragma once
// Block 0x2000: the live values of the 64 archive channels, three registers each. The block is
// longer than one read may be, so it is read in two parts: channels 0-39, then 40-63.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "protocol/records/device_records.h"
#include "protocol/register_words.h"

namespace trv {

inline constexpr std::uint16_t kLiveValuesFirst = 0x2000;
inline constexpr std::uint16_t kLiveValueWords = 3;
// The two reads of the block, in order.
inline constexpr std::array<SRegisterBlock, 2> kLiveValueReads{SRegisterBlock{0x2000, 120},
                                                               SRegisterBlock{0x2078, 72}};

// The channels of one part of the block, three registers each: byte 0 low 4 bits = network
// error code; byte 1 low 4 bits = state, high 4 bits = value type; bytes 2-5 = the value.
// nullopt when the register count is not a multiple of three.
std::optional<std::vector<SChannelOperationalParameters>> DecodeLiveValues(
    std::span<const std::uint16_t> words);

}  // namespace trv
