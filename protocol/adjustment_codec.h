#pragma once
// Block 0x3010 (read only): reading it makes the device adjust its current inputs and answer
// with the result: register 0 result code in its low byte, 1-2 RMS, 3-4 value (floats).

#include <cstdint>
#include <optional>
#include <span>

#include "protocol/records/device_records.h"
#include "protocol/register_words.h"

namespace trv {

inline constexpr SRegisterBlock kAdjustmentBlock{0x3010, 5};

// nullopt unless exactly the block's registers are given.
std::optional<SAdjustmentResult> DecodeAdjustmentResult(std::span<const std::uint16_t> words);

}  // namespace trv
