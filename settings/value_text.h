#pragma once
// Text forms of the values in settings and configuration files. Every conversion is independent
// of the process locale (a window toolkit may set one with a decimal comma).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace trv {

// Optional white space, optional sign, decimal digits; stops at the first other character; no
// digits give 0. The value wraps modulo 2^64, so storing it in a narrower type keeps its low bits.
std::int64_t ParseIntegerText(std::string_view text);

// The C library's decimal conversion (sign, digits, point, fraction, exponent) in the "C" locale;
// no number gives 0.0.
double ParseRealText(std::string_view text);

// An unsigned decimal number at the start of the text (after optional white space); nullopt when
// the text does not start with one. Wraps like ParseIntegerText.
std::optional<std::uint64_t> ParseUnsignedPrefix(std::string_view text, std::size_t* consumed = nullptr);

// "%f": six decimals, point as separator.
std::string FormatReal(double value);
// Below 1 "%.1f", otherwise the whole part (also beyond any integer type; "inf", "nan").
std::string FormatPeriod(double hours);
// "h:m:s" without leading zeros.
std::string FormatTime(unsigned hours, unsigned minutes, unsigned seconds);
// Three unsigned numbers separated by ":"; nullopt unless all three are found.
struct STimeOfDay { std::uint16_t hours, minutes, seconds; };
std::optional<STimeOfDay> ParseTimeText(std::string_view text);

}  // namespace trv
