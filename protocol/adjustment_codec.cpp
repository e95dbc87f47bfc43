/*
 * Decodes the adjustment answer: the result code from the low byte of register 0, then two floats
 * starting at registers 1 and 3.
 */
#include "protocol/adjustment_codec.h"

namespace trv {

std::optional<SAdjustmentResult> DecodeAdjustmentResult(std::span<const std::uint16_t> words) {
    if (words.size() != kAdjustmentBlock.count) return std::nullopt;
    return SAdjustmentResult{static_cast<std::uint8_t>(words[0] & 0xFFu), GetFloat(words, 1),
                             GetFloat(words, 3)};
}

}  // namespace trv
