#pragma once
// The three largest and three smallest values of each picked channel.
//
// For one channel, with L its records in table order: m is the first record with the smallest
// value; unless m has no value (+infinity), records without a value leave L. Rank 1 is (first
// largest, m); those two leave L (one record when they are the same). Ranks 2 and 3 repeat this
// with the first largest and first smallest of what is left, while anything is left. Ties go to
// the earliest record. A channel without any value thus gets its first three records (all
// +infinity) as ranks. Ranks left over keep unfilled slots (channel -1, +infinity).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive_task.h"
#include "archive/archive_values.h"

namespace trv {

struct SExtremeRank {
    ValueRecord maximum;
    ValueRecord minimum;
    bool operator==(const SExtremeRank&) const = default;
};

struct SChannelExtremes {
    std::int32_t channel = -1;
    std::array<SExtremeRank, 3> ranks;
    bool operator==(const SChannelExtremes&) const = default;
};

// Gives one channel's ranks from its records fed in table order, keeping only the few records
// the ranks can come from (the five largest, the five smallest, the first three): memory does
// not grow with the number of records.
class CThreeExtremesFinder {
public:
    explicit CThreeExtremesFinder(std::int32_t channel) : channel_(channel) {}

    std::int32_t Channel() const { return channel_; }
    void Add(double value, const SMoment& moment);
    SChannelExtremes Result() const;

private:
    struct SEntry {
        std::uint64_t order;
        ValueRecord record;
    };
    // Three ranks take at most two records each before the third is chosen, so the third largest
    // is among the five largest, and so on.
    static constexpr std::size_t kKept = 5;

    std::int32_t channel_;
    std::uint64_t count_ = 0;
    std::vector<SEntry> first_;     // the first three records
    std::vector<SEntry> largest_;   // the five largest records with a value, largest first
    std::vector<SEntry> smallest_;  // the five smallest records with a value, smallest first
};

// The ranks of every channel of a table, in the table's channel order.
std::vector<SChannelExtremes> FindThreeExtremes(const SValueTable& table);

enum class ValueSelectionOutcome {
    Found,           // there are results to show
    NoValues,        // the files hold no data line
    NothingInRange,  // range selection: no value lies in either range
    OutOfMemory,     // the values did not fit in memory
};

struct SExtremesResult {
    ValueSelectionOutcome outcome = ValueSelectionOutcome::NoValues;
    std::vector<SChannelExtremes> channels;  // the picked channels, ascending; empty unless Found
    std::vector<std::string> unreadableFiles;
};

// The ranks of the picked channels over all rows of the files, read in one pass without holding
// the value table: memory stays constant whatever the size of the files. None when stopped (the
// stop test is asked before each file, after every piece, and before the evaluation).
std::optional<SExtremesResult> CalcThreeExtremes(const std::vector<std::string>& files,
                                                 const PickedChannels& picked,
                                                 const SArchiveTaskHooks& hooks = {});

}  // namespace trv
