#pragma once
// Block 0x20C0 (read only): the device state. Register 0 start cause, 1 last network error,
// 2-17 the 32 bytes of the memory signature, 18 status flags.

#include <cstdint>
#include <optional>
#include <span>

#include "protocol/records/device_records.h"
#include "protocol/register_words.h"

namespace trv {

inline constexpr SRegisterBlock kTrvStateBlock{0x20C0, 19};

// The signature becomes "0x" and its bytes as upper-case hexadecimal digits, in register order.
// nullopt unless exactly the block's registers are given.
std::optional<STrvState> DecodeTrvState(std::span<const std::uint16_t> words);

}  // namespace trv
