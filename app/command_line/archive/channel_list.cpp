#include "app/command_line/archive/channel_list.h"

#include <charconv>

namespace trv {
namespace {

// A channel number 1-64 made of decimal digits only (from_chars takes no "+"; a "-" gives a
// number below 1; too many digits give an error, not a wrapped value).
std::optional<int> ChannelNumber(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || value < 1 || value > kArchiveChannels) return std::nullopt;
    return value;
}

}  // namespace

std::optional<PickedChannels> ParseChannelList(std::string_view text) {
    PickedChannels picked;
    if (text.empty()) return std::nullopt;
    for (;;) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        const std::size_t dash = item.find('-');
        const std::optional<int> first = ChannelNumber(item.substr(0, dash));
        const std::optional<int> last = dash == std::string_view::npos ? first : ChannelNumber(item.substr(dash + 1));
        if (!first || !last || *first > *last) return std::nullopt;
        for (int channel = *first; channel <= *last; ++channel) picked.set(static_cast<std::size_t>(channel - 1));
        if (comma == std::string_view::npos) return picked;
        text.remove_prefix(comma + 1);
    }
}

}  // namespace trv
