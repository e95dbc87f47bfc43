#pragma once
// Block 0x00C0 (write only): the key of the archive line signatures. The device reads the key as
// little-endian 16-bit words, so register i carries key byte 2i + 1 in its high byte and key
// byte 2i in its low byte.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "protocol/register_words.h"

namespace trv {

inline constexpr SRegisterBlock kSignatureKeyBlock{0x00C0, 8};
inline constexpr std::size_t kSignatureKeyBytes = 16;

std::array<std::uint16_t, 8> EncodeSignatureKey(
    std::span<const std::uint8_t, kSignatureKeyBytes> key);

}  // namespace trv
