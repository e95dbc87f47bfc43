/*
 * Renames channels whose stored name holds upper-half code page 1251 bytes, and asks for a
 * write-back only when the device's stored form of the new name would differ from what it holds.
 */
#include "protocol/channel_name_rule.h"

#include "platform/codepage.h"
#include "protocol/channel_codec.h"
#include "protocol/register_words.h"

namespace trv {

std::string ChannelReplacementName(std::string_view pattern, std::uint16_t channel) {
    std::string name(pattern);
    name += ' ';
    // Channels count from 1 in the name: channel 0 with pattern "Channel" gives "Channel 1".
    name += std::to_string(static_cast<unsigned>(channel) + 1);
    return Utf8Prefix(name, kChannelNameMaxChars);
}

bool ApplyChannelNameRule(SIndividualArchiveParameters& record, std::string_view pattern) {
    if (!ContainsCp1251UpperHalf(record.name)) return false;
    std::string replacement = ChannelReplacementName(pattern, record.channelNumber);
    // Compared in the device's own form: characters the code page lacks reach it as '?'.
    const bool deviceHoldsIt = DecodeTextSlot(EncodeTextSlot(replacement, kChannelNameBytes,
                                                             kChannelNameBytes)) == record.name;
    record.name = std::move(replacement);
    return !deviceHoldsIt;
}

}  // namespace trv
