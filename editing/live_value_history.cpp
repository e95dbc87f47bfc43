/*
 * Records one sample per live reply and exports the kept samples as CSV. Add converts each channel
 * entry with LiveNumericValue and the decimal point of that channel's device copy, so a channel in
 * a state stores none; Csv writes a header row, then one row per sample, oldest first.
 */
#include "editing/live_value_history.h"

#include <charconv>
#include <ctime>

#include "editing/live_value_text.h"
#include "operations/archive_result_texts.h"
#include "settings/localization.h"
#include "settings/text_format.h"

namespace trv {
namespace {

std::string LocalTimeText(std::chrono::system_clock::time_point time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    localtime_r(&seconds, &local);
    return FormatText("%.4d-%.2d-%.2d %.2d:%.2d:%.2d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                      local.tm_hour, local.tm_min, local.tm_sec);
}

std::string NumberCsv(double value) {
    char buffer[64];
    // Without a format, to_chars gives the shortest text that reads back to the same double, with
    // '.' whatever the locale; a failed conversion leaves the cell empty.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

}  // namespace

void CLiveValueHistory::Add(std::chrono::system_clock::time_point time, const LiveValueEntries& entries,
                            const CConfigurationData& configuration) {
    SLiveSample sample{time, {}};
    for (std::size_t k = 0; k < entries.size(); ++k)
        sample.values[k] = LiveNumericValue(entries[k], DeviceCopyDecimalPoint(configuration, k));
    // Dropping before the push keeps the deque at kKeptSamples at most.
    if (samples_.size() == kKeptSamples) samples_.pop_front();
    samples_.push_back(sample);
}

std::string CLiveValueHistory::Csv() const {
    std::string out = Tr("IDS_TIME_HEADER");
    for (std::int32_t k = 0; k < kChannelCount; ++k) out += "," + ChannelNameText(k);
    out += "\r\n";
    for (const SLiveSample& sample : samples_) {
        out += LocalTimeText(sample.time);
        for (const std::optional<double>& value : sample.values) out += "," + (value ? NumberCsv(*value) : std::string());
        out += "\r\n";
    }
    return out;
}

}  // namespace trv
