#pragma once
// The channel list of the archive actions as the user writes it: channel numbers 1-64 (as the
// windows name them, "Канал 1" to "Канал 64"), single ("3") or as ranges ("5-8", the first not
// above the last), separated by commas: "1,3,5-8". Nothing else is accepted: no spaces, signs,
// empty items or numbers outside 1-64. A channel named twice is picked once.

#include <optional>
#include <string_view>

#include "archive/archive_values.h"

namespace trv {

// The picked channels (bit k = channel k + 1); none when the text breaks the rules above.
std::optional<PickedChannels> ParseChannelList(std::string_view text);

}  // namespace trv
