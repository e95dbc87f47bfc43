/*
 * Converts the device's own link settings to and from three registers; the speed code keeps only
 * its low byte on the way out, and decoding demands exactly three.
 */
#include "protocol/net_parameters_codec.h"

namespace trv {

std::array<std::uint16_t, 3> EncodeNetParameters(const SNetParameters& record) {
    return {ByteFieldWord(record.speedCode), record.deviceAddress, record.responseDelay};
}

std::optional<SNetParameters> DecodeNetParameters(std::span<const std::uint16_t> words) {
    if (words.size() != kNetParametersBlock.count) return std::nullopt;
    SNetParameters record;
    record.speedCode = words[0];
    record.deviceAddress = words[1];
    record.responseDelay = words[2];
    return record;
}

}  // namespace trv
