#pragma once
// Block 0x0000: the device's own link to the tool (speed code, slave address, answer delay).

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "protocol/records/device_records.h"
#include "protocol/register_words.h"

namespace trv {

inline constexpr SRegisterBlock kNetParametersBlock{0x0000, 3};

std::array<std::uint16_t, 3> EncodeNetParameters(const SNetParameters& record);

// nullopt unless exactly the block's registers are given.
std::optional<SNetParameters> DecodeNetParameters(std::span<const std::uint16_t> words);

}  // namespace trv
