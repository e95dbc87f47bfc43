/*
 * Reads limit fields through the archive field reader and checks that each limit pair is in order,
 * the warning pair first.
 */
#include "archive/range_limits_entry.h"

#include "archive/decimal_text.h"

namespace trv {

double RangeFieldValue(std::string_view text) {
    CDecimalFieldValue value;
    for (char c : text) value.Add(c);
    // Empty text gives 0 here, not the reader's +infinity.
    return value.Empty() ? 0 : value.Value();
}

RangeLimitsFault CheckRangeLimits(const RangeLimits& limits) {
    if (limits.warningUpper < limits.warningLower) return RangeLimitsFault::Warning;
    if (limits.failureUpper < limits.failureLower) return RangeLimitsFault::Failure;
    return RangeLimitsFault::None;
}

}  // namespace trv
