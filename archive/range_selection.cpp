/*
 * Classifies every picked channel's values as failure, warning or outside, and sums each channel
 * up as its worst class. SelectByRange reads the table through BuildValueTable, hands it to
 * ClassifyByRange and moves it into the result only after classifying succeeded, so the table and
 * the channel classes of a result come from the same rows.
 */
#include "archive/range_selection.h"

#include <algorithm>
#include <new>

namespace trv {

RangeClass ClassOfValue(double value, const RangeLimits& limits) {
    if (value == kNoValue) return RangeClass::Outside;  // even when a limit is +infinity
    // Failure is tested first, so a value inside both ranges, such as 5 with warning 0 to 10 and
    // failure 4 to 6, counts as failure.
    if (limits.failureLower <= value && value <= limits.failureUpper) return RangeClass::Failure;
    if (limits.warningLower <= value && value <= limits.warningUpper) return RangeClass::Warning;
    return RangeClass::Outside;
}

std::vector<SChannelRanges> ClassifyByRange(const SValueTable& table, const RangeLimits& limits) {
    std::vector<SChannelRanges> result;
    result.reserve(table.channels.size());
    for (std::size_t k = 0; k < table.channels.size(); ++k) {
        SChannelRanges channel;
        channel.channel = table.channels[k];
        channel.classes.reserve(table.Rows());
        bool failure = false, warning = false;
        for (std::size_t row = 0; row < table.Rows(); ++row) {
            const RangeClass c = ClassOfValue(table.Value(row, k), limits);
            failure = failure || c == RangeClass::Failure;
            warning = warning || c == RangeClass::Warning;
            channel.classes.push_back(c);
        }
        channel.overall = failure ? RangeClass::Failure : warning ? RangeClass::Warning : RangeClass::Outside;
        result.push_back(std::move(channel));
    }
    return result;
}

std::optional<SRangeResult> SelectByRange(const std::vector<std::string>& files,
                                          const PickedChannels& picked, const RangeLimits& limits,
                                          const SArchiveTaskHooks& hooks) {
    std::optional<SValueTableResult> read = BuildValueTable(files, picked, hooks);
    // A stop during reading gives none, and so does a stop asked for once the whole table is read.
    if (!read || hooks.StopRequested()) return std::nullopt;
    SRangeResult result;
    result.unreadableFiles = std::move(read->unreadableFiles);
    if (read->outOfMemory) {
        result.outcome = ValueSelectionOutcome::OutOfMemory;
        return result;
    }
    // Without a data line the outcome stays at its default NoValues, with an empty table and no
    // channels.
    if (read->table.Rows() == 0) return result;
    try {
        result.channels = ClassifyByRange(read->table, limits);
    } catch (const std::bad_alloc&) {
        result.outcome = ValueSelectionOutcome::OutOfMemory;
        return result;
    }
    result.table = std::move(read->table);
    const bool any = std::any_of(result.channels.begin(), result.channels.end(),
                                 [](const SChannelRanges& c) { return c.overall != RangeClass::Outside; });
    result.outcome = any ? ValueSelectionOutcome::Found : ValueSelectionOutcome::NothingInRange;
    return result;
}

}  // namespace trv
