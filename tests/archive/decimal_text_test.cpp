/*
 * Tests that CDecimalFieldValue, fed a field one character at a time through Add, returns from
 * Value the same double as strtod, bit for bit, once each "," becomes ".". Empty text gives
 * infinity instead. Fixed cases cover signs, separators and rounding edges. Long cases cover
 * overflow, underflow, thousands of leading zeros and a half-way value decided by a far digit. A
 * seeded random test then tries 20000 fields.
 */
#include "archive/decimal_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <random>
#include <string>

namespace trv {
namespace {

// What the field reads as with the C library: "," as ".", then strtod.
double StrtodOf(std::string text) {
    // Every comma becomes a point, so "1,2,3" becomes "1.2.3" and strtod stops at the second
    // point, giving 1.2.
    std::replace(text.begin(), text.end(), ',', '.');
    // The end pointer is not asked for, so any unread rest is ignored; text strtod cannot read at
    // all, such as "-", gives 0.
    return std::strtod(text.c_str(), nullptr);
}

double ValueOf(const std::string& text) {
    CDecimalFieldValue value;
    for (const char c : text) value.Add(c);
    return value.Value();
}

// Same double, bit for bit (so -0 and 0 differ).
void ExpectSameAsStrtod(const std::string& text) {
    const double expected = StrtodOf(text);
    const double got = ValueOf(text);
    // Comparing the bit patterns tells 0 from -0, which compare equal as doubles. Long texts are
    // cut to 80 characters in the message.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(expected))
        << text.substr(0, 80) << (text.size() > 80 ? "..." : "") << " gives " << got << ", strtod " << expected;
}

TEST(DecimalFieldValueTest, NoTextIsNoValue) {
    EXPECT_EQ(ValueOf(""), std::numeric_limits<double>::infinity());
}

TEST(DecimalFieldValueTest, ReadsLikeStrtod) {
    for (const char* text : {"0", "-0", "+0", "12,5", "12.5", "+3", "-3", "-", "+", "-,", "1,2,3", "007", "0,000",
                             "-0,0", "123456789012345678901234567890", "0,1", "0.30000000000000004",
                             "9007199254740993", "1,7976931348623157", "4,9406564584124654", "1.", "12,",
                             "999999999999999999999999", "0,000000000000000000000000000123"}) {
        ExpectSameAsStrtod(text);
    }
}

TEST(DecimalFieldValueTest, LongFieldsReadLikeStrtod) {
    ExpectSameAsStrtod(std::string(400, '9'));                           // too large: infinity
    ExpectSameAsStrtod("-" + std::string(400, '9'));                     // minus infinity
    ExpectSameAsStrtod("0," + std::string(400, '0') + "1");              // too small: zero
    ExpectSameAsStrtod("-0," + std::string(400, '0') + "1");             // minus zero
    ExpectSameAsStrtod(std::string(5000, '0') + "1,5");                  // leading zeros
    ExpectSameAsStrtod("1," + std::string(5000, '0') + "1");
    ExpectSameAsStrtod("0," + std::string(320, '0') + "4941");           // smallest subnormal region
    ExpectSameAsStrtod("1" + std::string(300, '0') + "," + std::string(2000, '7'));
    // Exactly half-way between two doubles (1 + 2^-53), then a far non-zero digit that decides.
    const std::string half = "1,00000000000000011102230246251565404236316680908203125";
    ExpectSameAsStrtod(half);
    // 1 + 2^-53 lies half way between 1 and the next double up. A non-zero digit 2000 places later
    // lifts it above half, so it rounds up; with only zeros after it, the tie goes to the even
    // neighbour.
    ExpectSameAsStrtod(half + std::string(2000, '0') + "1");
    ExpectSameAsStrtod(half + std::string(2000, '0'));
}

TEST(DecimalFieldValueTest, RandomFieldsReadLikeStrtod) {
    std::mt19937_64 random(3);
    const std::string chars = "0123456789,.";
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        // No sign, "-" and "+" each come up about a third of the time.
        const int sign = static_cast<int>(random() % 3);
        if (sign == 1) text.push_back('-');
        if (sign == 2) text.push_back('+');
        // Every tenth round allows up to 1199 characters, so long fields are tried too; the other
        // rounds stay under 30.
        const std::size_t length = random() % (round % 10 == 0 ? 1200 : 30);
        // One character in four is drawn from all 12, separators included; the rest come from the
        // 10 digits only.
        for (std::size_t i = 0; i < length; ++i) text.push_back(chars[random() % (random() % 4 == 0 ? 12 : 10)]);
        if (text.empty()) continue;  // no text is no value, which strtod cannot say
        ExpectSameAsStrtod(text);
        // The loop stops at the first mismatch, so one fault gives one report rather than
        // thousands.
        if (HasFailure()) return;
    }
}

}  // namespace
}  // namespace trv
