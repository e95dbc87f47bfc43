#pragma once
// A range of the range selection as the user writes it: "LOW:HIGH", two decimal numbers with "."
// or "," as decimal separator and an optional sign ("-5:12,5", "0.1:+3"). The limits are kept
// as 64-bit reals, as the values they are compared with.

#include <string_view>

namespace trv {

struct SRangeLimitText {
    enum class Status { Valid, Malformed, LowAboveHigh } status = Status::Malformed;
    double low = 0;
    double high = 0;
};

// Malformed unless the text is exactly two finite numbers around one ":"; LowAboveHigh when the
// lower limit exceeds the upper (equal limits are a valid range).
SRangeLimitText ParseRangeLimits(std::string_view text);

}  // namespace trv
