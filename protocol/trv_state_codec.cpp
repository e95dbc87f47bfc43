/*
 * Decodes the state block's fixed register positions into a record, spelling the signature bytes
 * out as hexadecimal.
 */
#include "protocol/trv_state_codec.h"

namespace trv {
namespace {

constexpr std::size_t kSignatureAt = 2;
constexpr std::size_t kSignatureBytes = 32;

}  // namespace

std::optional<STrvState> DecodeTrvState(std::span<const std::uint16_t> words) {
    if (words.size() != kTrvStateBlock.count) return std::nullopt;
    static constexpr char kHex[] = "0123456789ABCDEF";
    STrvState state;
    state.lastStartCause = words[0];
    state.lastNetworkError = words[1];
    state.memorySignature = "0x";
    for (std::uint8_t b : UnpackBytes(words, kSignatureAt, kSignatureBytes)) {
        // Two digits per byte, high nibble first: 0xA5 gives "A5", so the signature is "0x" and 64
        // digits.
        state.memorySignature += kHex[b >> 4];
        state.memorySignature += kHex[b & 0x0F];
    }
    state.statusFlags = words[18];
    return state;
}

}  // namespace trv
