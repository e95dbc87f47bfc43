#pragma once
// Block 0x1100: the four current inputs, six registers each (meter range, filter, minimum and
// maximum physical value as floats).

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "protocol/records/device_records.h"
#include "protocol/register_words.h"

namespace trv {

inline constexpr SRegisterBlock kCurrentInputsBlock{0x1100, 24};

using CurrentInputs = std::array<SCurrentChannelArchiveParameters, kCurrentInputCount>;

// The filter goes as its low 16 bits.
std::array<std::uint16_t, 24> EncodeCurrentInputs(const CurrentInputs& inputs);

// nullopt unless exactly the block's registers are given.
std::optional<CurrentInputs> DecodeCurrentInputs(std::span<const std::uint16_t> words);

}  // namespace trv
