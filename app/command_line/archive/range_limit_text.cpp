/*
 * Parses a "LOW:HIGH" range. The text is split at its first colon, and each side is checked by
 * hand against a narrow number form, with its decimal comma turned into a point. Only then is it
 * converted with from_chars, so no locale, exponent or special value is accepted.
 */
#include "app/command_line/archive/range_limit_text.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>

namespace trv {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// [+-] digits [(.|,) digits], or [+-] (.|,) digits; nothing else (no exponent, "inf" or "nan").
std::optional<double> Limit(std::string_view text) {
    // A copy, since a decimal comma is rewritten in place below.
    std::string number(text);
    std::size_t i = 0;
    if (i < number.size() && (number[i] == '+' || number[i] == '-')) ++i;
    const std::size_t integerStart = i;
    while (i < number.size() && IsDigit(number[i])) ++i;
    bool digits = i > integerStart;
    if (i < number.size() && (number[i] == '.' || number[i] == ',')) {
        number[i++] = '.';
        const std::size_t fractionStart = i;
        while (i < number.size() && IsDigit(number[i])) ++i;
        // A separator with no digits after it is refused: "5." and "," are malformed, while ".5"
        // passes.
        if (i == fractionStart) return std::nullopt;
        digits = true;
    }
    // Example: "-12,5" passes the sign, the digits "12", the comma (now "."), then "5", and stops
    // at the end. The check passes and from_chars gives -12.5.
    if (!digits || i != number.size()) return std::nullopt;
    // from_chars reads no "+" and, unlike strtod, no locale's separator.
    const char* begin = number.data() + (number[0] == '+' ? 1 : 0);
    const char* end = number.data() + number.size();
    double value = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

SRangeLimitText ParseRangeLimits(std::string_view text) {
    SRangeLimitText result;
    // Only the first colon splits: in "1:2:3" the high side is "2:3", which is malformed.
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return result;
    const std::optional<double> low = Limit(text.substr(0, colon));
    const std::optional<double> high = Limit(text.substr(colon + 1));
    if (!low || !high) return result;
    result.low = *low;
    result.high = *high;
    // Equal limits, as in "3:3", give Valid.
    result.status = *low > *high ? SRangeLimitText::Status::LowAboveHigh : SRangeLimitText::Status::Valid;
    return result;
}

}  // namespace trv
