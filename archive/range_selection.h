#pragma once
// Selecting the moments at which picked channels had values in a warning or a failure range.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive_task.h"
#include "archive/archive_values.h"
#include "archive/three_extremes.h"

namespace trv {

// The limits as entered. They are compared as 64-bit reals with the values, which are 64-bit
// too, so a value equal to a limit such as 0.1 lies inside.
struct RangeLimits {
    double warningUpper = 0;
    double warningLower = 0;
    double failureUpper = 0;
    double failureLower = 0;
};

enum class RangeClass : std::uint8_t { Warning = 0, Failure = 1, Outside = 2 };

// The class of one value: failure when failure lower <= v <= failure upper, else warning when
// warning lower <= v <= warning upper, else outside; no value (+infinity) is always outside.
RangeClass ClassOfValue(double value, const RangeLimits& limits);

struct SChannelRanges {
    std::int32_t channel = -1;
    RangeClass overall = RangeClass::Outside;  // failure if any is, else warning if any is, else outside
    std::vector<RangeClass> classes;           // one per table row
};

// The classes of every channel of the table, in the table's channel order.
std::vector<SChannelRanges> ClassifyByRange(const SValueTable& table, const RangeLimits& limits);

struct SRangeResult {
    ValueSelectionOutcome outcome = ValueSelectionOutcome::NoValues;
    SValueTable table;                     // the picked channels' values, row by row
    std::vector<SChannelRanges> channels;  // the picked channels, ascending
    std::vector<std::string> unreadableFiles;
};

// Reads the picked channels of the files (only those are kept) and classifies them. Outcome
// NoValues when the files hold no data line, NothingInRange when no value lies in either range.
// None when stopped (asked before each file, after every piece and before the evaluation).
std::optional<SRangeResult> SelectByRange(const std::vector<std::string>& files,
                                          const PickedChannels& picked, const RangeLimits& limits,
                                          const SArchiveTaskHooks& hooks = {});

}  // namespace trv
