/*
 * Packs the 16 key bytes into eight registers, low byte first: bytes 0x12, 0x34 give 0x3412.
 */
#include "protocol/signature_key_codec.h"

namespace trv {

std::array<std::uint16_t, 8> EncodeSignatureKey(
    std::span<const std::uint8_t, kSignatureKeyBytes> key) {
    std::array<std::uint16_t, 8> words{};
    for (std::size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<std::uint16_t>(key[2 * i + 1] << 8 | key[2 * i]);
    return words;
}

}  // namespace trv
