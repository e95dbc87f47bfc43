#pragma once
// The rule for channel names the tool cannot show: a name read from the device that holds a
// character of the upper half of code page 1251 (any byte 0x80-0xFF) is replaced by the channel
// name pattern text (key "IDS_CHANEL_NAME_PATTERN"), a space and the channel number + 1, and the
// device receives the new name.
//
// With a pattern that itself holds such characters (the built-in "Канал"), the replacement
// read back would be replaced again on every read and written again every time, wearing out the
// device's memory. The record is therefore written back only when the name the device holds
// differs from the replacement as the device would hold it.

#include <cstdint>
#include <string>
#include <string_view>

#include "protocol/records/device_records.h"

namespace trv {

// "<pattern> <channel + 1>", cut to the longest name a record holds.
std::string ChannelReplacementName(std::string_view pattern, std::uint16_t channel);

// Applies the rule to a record just read (its channel number set). True when the record must be
// written back to the device.
bool ApplyChannelNameRule(SIndividualArchiveParameters& record, std::string_view pattern);

}  // namespace trv
