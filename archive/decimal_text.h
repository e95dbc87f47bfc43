#pragma once
// The value of a numeric archive field, read as the C library's strtod reads the field's text
// (with "," as "."), but from the characters one at a time and in constant memory, so that a
// field of any length (a line of a megabyte of digits) costs no more than a short one.
//
// Fields come from NormalizeArchiveLine in mode NumericFields: an optional sign first, then
// digits and separators. strtod stops at the second separator; a field without digits ("-",
// "+") reads as 0; a number too large reads as infinity, one too small as zero. No field text at
// all means no value: +infinity.

#include <cstdint>
#include <string>

namespace trv {

class CDecimalFieldValue {
public:
    CDecimalFieldValue() { digits_.reserve(kKeptDigits); }

    void Clear();
    // Adds the next character of the field: "+", "-", "," , "." or a decimal digit.
    void Add(char c);
    bool Empty() const { return !anyChar_; }
    double Value() const;

    // Significant digits kept; beyond them only whether a non-zero digit followed matters. A
    // double is rounded correctly from at most 767 significant digits, so 800 and a sticky
    // digit give strtod's own result.
    static constexpr std::size_t kKeptDigits = 800;

private:
    void AddDigit(char c);

    // The first digits also kept as a number, for the exact short way of most fields.
    static constexpr std::size_t kMantissaDigits = 19;

    std::string digits_;               // significant digits, the first kKeptDigits of them
    std::uint64_t mantissa_ = 0;       // the first kMantissaDigits digits as a number
    std::uint64_t integerDigits_ = 0;  // significant digits before the separator
    std::uint64_t leadingZeros_ = 0;   // zeros after the separator before the first significant digit
    bool anyChar_ = false;
    bool anyDigit_ = false;
    bool negative_ = false;
    bool separator_ = false;
    bool ended_ = false;   // strtod stops reading here
    bool sticky_ = false;  // a non-zero digit beyond the kept ones
};

}  // namespace trv
