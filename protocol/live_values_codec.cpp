/*
 * Splits a run of live-value registers into per-channel records, three registers per channel,
 * taking status nibbles from the first register and the 32-bit value from the next two.
 */
#include "protocol/live_values_codec.h"

namespace trv {

std::optional<std::vector<SChannelOperationalParameters>> DecodeLiveValues(
    std::span<const std::uint16_t> words) {
    if (words.size() % kLiveValueWords != 0) return std::nullopt;
    std::vector<SChannelOperationalParameters> channels(words.size() / kLiveValueWords);
    for (std::size_t c = 0; c < channels.size(); ++c) {
        const std::size_t at = c * kLiveValueWords;
        const std::uint16_t head = words[at];
        // A head register of 0x0213 gives error code 2, value type 1 and state 3.
        channels[c].networkErrorCode = (head >> 8) & 0x0F;
        channels[c].state = head & 0x0F;
        channels[c].valueType = (head >> 4) & 0x0F;
        channels[c].value = Get32(words, at + 1);
    }
    return channels;
}

}  // namespace trv
