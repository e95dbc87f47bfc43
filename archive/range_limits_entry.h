#pragma once
// The range limits as the user enters them in four fields (warning upper and lower, failure
// upper and lower), and the check the entry must pass before the selection runs.

#include <string_view>

#include "archive/range_selection.h"

namespace trv {

// The value of one limit field, read as an archive field is read (decimal_text.h): "," or "." as
// the separator, an optional sign, reading stops at the first character that cannot continue the
// number. An empty field, or one without digits, is 0.
double RangeFieldValue(std::string_view text);

// Which group of limits the entry must correct: the first (warning before failure) whose upper
// limit is below its lower one. Equal limits are a valid range.
enum class RangeLimitsFault { None, Warning, Failure };

RangeLimitsFault CheckRangeLimits(const RangeLimits& limits);

}  // namespace trv
