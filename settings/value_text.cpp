/*
 * Converts between values and their text forms. Parsers read an integer, a real number or a time
 * of day and fall back to zero or to no value on bad input; formatters write real numbers, periods
 * in hours and times. SkipSpace and ParseUnsignedPrefix carry the digit reading that
 * ParseIntegerText and ParseTimeText build on.
 */
#include "settings/value_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace trv {
namespace {

// C-locale white space: the space and character codes 9 to 13 (tab, newline, vertical tab, form
// feed, carriage return).
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::size_t SkipSpace(std::string_view text, std::size_t pos = 0) {
    while (pos < text.size() && IsSpace(text[pos])) ++pos;
    return pos;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Takes no sign. consumed counts from the start of text, white space included: " 42:" gives 42
// with consumed 3.
std::optional<std::uint64_t> ParseUnsignedPrefix(std::string_view text, std::size_t* consumed) {
    std::size_t pos = SkipSpace(text);
    if (pos >= text.size() || !IsDigit(text[pos])) return std::nullopt;
    std::uint64_t value = 0;
    for (; pos < text.size() && IsDigit(text[pos]); ++pos)
        value = value * 10 + static_cast<std::uint64_t>(text[pos] - '0');
    if (consumed) *consumed = pos;
    return value;
}

std::int64_t ParseIntegerText(std::string_view text) {
    std::size_t pos = SkipSpace(text);
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
    const auto magnitude = ParseUnsignedPrefix(text.substr(pos));
    // No digits, or white space between sign and digits ("- 5"), gives 0; text after the digits is
    // ignored, so "12abc" gives 12.
    if (!magnitude || (pos < text.size() && IsSpace(text[pos]))) return 0;
    // Negates in unsigned arithmetic, so "-5" becomes 2^64-5 and casts back to -5 without signed
    // overflow.
    const std::uint64_t bits = negative ? 0 - *magnitude : *magnitude;
    return static_cast<std::int64_t>(bits);
}

double ParseRealText(std::string_view text) {
    std::size_t pos = SkipSpace(text);
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) return 0.0;  // two signs
    double value = 0.0;
    const auto result = std::from_chars(text.data() + pos, text.data() + text.size(), value);
    // A '-' after the exponent letter marks an underflow: "1e-400" gives 0, "1e400" gives
    // HUGE_VAL; the sign read above is applied afterwards.
    if (result.ec == std::errc::result_out_of_range) {
        // strtod gives HUGE_VAL or 0 for values beyond a double's range
        const bool tooSmall = [&] {
            std::string_view digits(text.data() + pos, result.ptr - (text.data() + pos));
            return digits.find_first_of("eE") != std::string_view::npos &&
                   digits.find('-', digits.find_first_of("eE")) != std::string_view::npos;
        }();
        value = tooSmall ? 0.0 : HUGE_VAL;
    } else if (result.ec != std::errc()) {
        // Text with no number, such as "" or "abc", gives 0.
        return 0.0;
    }
    return negative ? -value : value;
}

// Always six decimals: 2.5 gives "2.500000". The largest double needs 309 integer digits, so 400
// bytes suffice.
std::string FormatReal(double value) {
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

std::string FormatPeriod(double hours) {
    char buffer[400];
    // The whole part is written from the real number itself: a file may hold a period no
    // integer type can take (1e30, inf, nan), and it must be written back as it was read.
    const bool below = hours < 1.0;
    // Below one hour one decimal is kept (0.5 gives "0.5"); from one hour up the fraction is cut
    // off, not rounded, so 2.9 gives "2".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, below ? hours : std::trunc(hours),
                                      std::chars_format::fixed, below ? 1 : 0);
    return std::string(buffer, result.ptr);
}

// No zero padding: 9, 5, 0 gives "9:5:0", which ParseTimeText reads back.
std::string FormatTime(unsigned hours, unsigned minutes, unsigned seconds) {
    return std::to_string(hours) + ":" + std::to_string(minutes) + ":" + std::to_string(seconds);
}

std::optional<STimeOfDay> ParseTimeText(std::string_view text) {
    std::uint16_t parts[3];
    std::size_t pos = 0;
    // Only the H:M:S shape is checked, not ranges, so "25:61:0" parses; white space may precede
    // each number and text after the seconds is ignored.
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (pos >= text.size() || text[pos] != ':') return std::nullopt;
            ++pos;
        }
        std::size_t used = 0;
        const auto number = ParseUnsignedPrefix(text.substr(pos), &used);
        if (!number) return std::nullopt;
        parts[i] = static_cast<std::uint16_t>(*number);
        pos += used;
    }
    return STimeOfDay{parts[0], parts[1], parts[2]};
}

}  // namespace trv
