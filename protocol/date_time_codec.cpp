/*
 * Converts the device clock record to and from its six registers in the order second to year,
 * decoding only a block of exactly six.
 */
#include "protocol/date_time_codec.h"

namespace trv {

std::array<std::uint16_t, 6> EncodeDateTime(const STrvDateTime& r) {
    return {ByteFieldWord(r.second), ByteFieldWord(r.minute), ByteFieldWord(r.hour),
            ByteFieldWord(r.day),    ByteFieldWord(r.month),  r.year};
}

std::optional<STrvDateTime> DecodeDateTime(std::span<const std::uint16_t> words) {
    if (words.size() != kDateTimeBlock.count) return std::nullopt;
    return STrvDateTime{words[0], words[1], words[2], words[3], words[4], words[5]};
}

}  // namespace trv
