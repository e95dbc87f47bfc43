/*
 * Decides whether a typed field passes its pattern and bounds, and returns the failure message in
 * the current language if not; FieldNumber separately extracts the number a save uses.
 */
#include "operations/field_check.h"

#include <algorithm>
#include <boost/regex.hpp>
#include <cstdlib>

#include "settings/localization.h"
#include "settings/text_format.h"

namespace trv {
namespace {

bool MatchesWhole(std::string_view pattern, std::string_view text) {
    const boost::regex expression(pattern.begin(), pattern.end());
    return boost::regex_match(text.begin(), text.end(), expression);
}

// The text read as a floating-point number, as far as it is one (0 when it is none).
double NumberOf(std::string_view text) {
    // Copied because a string_view need not end in a NUL, which strtod requires.
    const std::string copy(text);
    return std::strtod(copy.c_str(), nullptr);
}

std::string BoundsMessage(const SFieldCheck& check) {
    const std::string format = "%." + std::to_string(check.decimals) + "f";
    const auto bound = [&](double value) { return FormatText(format, value); };
    return FormatText(Tr(SFieldCheck::kBoundsMessageKey), bound(check.lower), bound(check.upper));
}

}  // namespace

std::optional<std::string> FieldCheckFailure(const SFieldCheck& check, std::string_view text) {
    const bool patternFails = !check.pattern.empty() && !MatchesWhole(check.pattern, text);
    const double number = NumberOf(text);
    // Equal bounds (the default 0 and 0) turn the range check off; text that is not a number reads
    // as 0 and is checked as 0.
    const bool boundsFail = check.lower != check.upper && (number < check.lower || number > check.upper);
    if (!patternFails && !boundsFail) return std::nullopt;
    // A bounds failure always shows the bounds message, even when the pattern failed too; a
    // pattern failure alone shows messageKey.
    if (boundsFail || check.messageKey == SFieldCheck::kBoundsMessageKey) return BoundsMessage(check);
    return Tr(check.messageKey);
}

std::uint16_t FieldNumber(std::string_view text) {
    unsigned long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') break;
        // Clamping at every step keeps the value small: "70000" reaches 70000 at its fifth digit
        // and becomes 65535.
        value = std::min<unsigned long>(value * 10 + static_cast<unsigned long>(c - '0'), 65535);
    }
    return static_cast<std::uint16_t>(value);
}

}  // namespace trv
