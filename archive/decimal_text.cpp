#include "archive/decimal_text.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

namespace trv {
namespace {

// Beyond this decimal exponent every non-zero value is infinite or zero as a double.
constexpr std::int64_t kExponentLimit = 100000;

// Integers up to 2^53 and powers of ten up to 10^22 are exact doubles: from such a pair one
// multiplication or division is rounded once, correctly, as strtod rounds.
constexpr std::uint64_t kExactInteger = std::uint64_t{1} << 53;
constexpr std::int64_t kFastPower = 22;

double PowerOfTen(std::int64_t n) {
    static constexpr std::array<double, kFastPower + 1> kPowers = {
        1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    return kPowers[static_cast<std::size_t>(n)];
}

}  // namespace

void CDecimalFieldValue::Clear() {
    digits_.clear();
    mantissa_ = integerDigits_ = leadingZeros_ = 0;
    anyChar_ = anyDigit_ = negative_ = separator_ = ended_ = sticky_ = false;
}

void CDecimalFieldValue::Add(char c) {
    const bool first = !anyChar_;
    anyChar_ = true;
    if (ended_) return;
    if (c >= '0' && c <= '9') {
        AddDigit(c);
    } else if (c == ',' || c == '.') {
        ended_ = separator_;
        separator_ = true;
    } else if ((c == '+' || c == '-') && first) {
        negative_ = c == '-';
    } else {
        ended_ = true;
    }
}

void CDecimalFieldValue::AddDigit(char c) {
    anyDigit_ = true;
    if (digits_.empty() && c == '0') {
        if (separator_) ++leadingZeros_;
        return;
    }
    if (!separator_) ++integerDigits_;
    if (digits_.size() < kKeptDigits) {
        digits_.push_back(c);
        if (digits_.size() <= kMantissaDigits) mantissa_ = mantissa_ * 10 + static_cast<std::uint64_t>(c - '0');
    } else if (c != '0') {
        sticky_ = true;
    }
}

double CDecimalFieldValue::Value() const {
    if (!anyChar_) return std::numeric_limits<double>::infinity();
    if (!anyDigit_) return 0.0;  // strtod found no number
    if (digits_.empty()) return negative_ ? -0.0 : 0.0;
    // The value is 0.<digits> * 10^exponent = <digits> * 10^(exponent - count of digits).
    const std::int64_t exponent =
        integerDigits_ > 0 ? static_cast<std::int64_t>(std::min<std::uint64_t>(integerDigits_, kExponentLimit))
                           : -static_cast<std::int64_t>(std::min<std::uint64_t>(leadingZeros_, kExponentLimit));
    const std::int64_t scale = exponent - static_cast<std::int64_t>(digits_.size());
    if (digits_.size() <= kMantissaDigits && mantissa_ <= kExactInteger && scale >= -kFastPower &&
        scale <= kFastPower) {
        const auto mantissa = static_cast<double>(mantissa_);  // exact
        const double value = scale < 0 ? mantissa / PowerOfTen(-scale) : mantissa * PowerOfTen(scale);
        return negative_ ? -value : value;
    }
    std::string text;
    text.reserve(digits_.size() + 32);
    text.append(negative_ ? "-0." : "0.");
    text.append(digits_);
    if (sticky_) text.push_back('1');
    text.push_back('e');
    text.append(std::to_string(exponent));
    return std::strtod(text.c_str(), nullptr);
}

}  // namespace trv
