#pragma once
// The live values received while the page is open, for its plot and its CSV export: one sample
// per reply, with the numeric value of each channel that had one (state 0 and a valid device
// copy, scaled as the page shows it). The oldest samples go first when kKeptSamples are kept.

#include <array>
#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>

#include "protocol/records/device_records.h"

namespace trv {

class CConfigurationData;

using LiveValueEntries = std::array<SChannelOperationalParameters, kChannelCount>;

struct SLiveSample {
    std::chrono::system_clock::time_point time;
    std::array<std::optional<double>, kChannelCount> values;  // none: the channel showed a state
};

class CLiveValueHistory {
public:
    // About a day at the default interval of 10 s; 64 values a sample keep this near 10 MB.
    static constexpr std::size_t kKeptSamples = 10000;

    // The sample of one reply, the decimal points from the configuration's device copies.
    void Add(std::chrono::system_clock::time_point time, const LiveValueEntries& entries,
             const CConfigurationData& configuration);
    const std::deque<SLiveSample>& Samples() const { return samples_; }

    // A comma-separated table for a spreadsheet: the local time "yyyy-mm-dd hh:mm:ss", then one
    // column per channel headed by its name ("Канал 1"), numbers in their shortest exact form
    // with "." and empty cells where a channel had no value; CR LF line ends.
    std::string Csv() const;

private:
    std::deque<SLiveSample> samples_;
};

}  // namespace trv
