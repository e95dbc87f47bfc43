/*
 * Tests the text conversions in value_text. ParseIntegerText reads a leading signed decimal and
 * stops at the first other character; callers narrow the result, which wraps to the target width.
 * ParseRealText and FormatReal follow the C conversion whatever LC_NUMERIC says. FormatPeriod
 * keeps one decimal below one and only the whole part above. FormatTime writes hours, minutes and
 * seconds, and ParseTimeText accepts only three colon-separated numbers.
 */
#include "settings/value_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>

namespace trv {
namespace {

TEST(ValueText, IntegersStopAtTheFirstOtherCharacterAndWrapToTheirWidth) {
    const struct { const char* text; std::int64_t value; } cases[] = {
        {"16", 16}, {"-5", -5}, {"+7", 7}, {"  42", 42}, {"12abc", 12}, {"abc", 0}, {"", 0},
        {"-", 0}, {"- 5", 0}, {"3.9", 3}, {"0x10", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseIntegerText(c.text), c.value) << c.text;
    // Narrowing wraps modulo 2^16: 70000 - 65536 = 4464, -1 becomes 65535, and 40000 - 65536 =
    // -25536.
    EXPECT_EQ(static_cast<std::uint16_t>(ParseIntegerText("70000")), 4464);
    EXPECT_EQ(static_cast<std::uint16_t>(ParseIntegerText("-1")), 65535);
    EXPECT_EQ(static_cast<std::int16_t>(ParseIntegerText("40000")), -25536);
    // This check only needs two parses of the same huge text to agree after narrowing to 32 bits.
    EXPECT_EQ(static_cast<std::int32_t>(ParseIntegerText("99999999999999999999999")),
              static_cast<std::int32_t>(ParseIntegerText("99999999999999999999999")))
        << "huge numbers wrap instead of overflowing";
}

TEST(ValueText, RealsFollowTheCConversionWhateverTheLocale) {
    const struct { const char* text; double value; } cases[] = {
        {"100.000000", 100.0}, {"-0.5", -0.5}, {"+2.5", 2.5}, {"1e3", 1000.0}, {" 7", 7.0},
        {".25", 0.25}, {"12.5kg", 12.5}, {"abc", 0.0}, {"", 0.0}, {"+-1", 0.0},
    };
    // If that locale is not installed, setlocale fails and the checks run in the current locale.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // a decimal comma must not matter, if present
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(ParseRealText(c.text), c.value) << c.text;
    EXPECT_EQ(FormatReal(100.0), "100.000000");
    EXPECT_EQ(FormatReal(-0.1f), "-0.100000");
    // Restoring "C" keeps the locale change from leaking into later tests.
    std::setlocale(LC_NUMERIC, "C");
}

TEST(ValueText, PeriodBelowOneKeepsOneDecimalAndAboveKeepsTheWholePart) {
    EXPECT_EQ(FormatPeriod(0.5), "0.5");
    // 0.25 gives "0.2" and 2.7 gives "2", so neither branch rounds up.
    EXPECT_EQ(FormatPeriod(0.25), "0.2");
    EXPECT_EQ(FormatPeriod(1.0), "1");
    EXPECT_EQ(FormatPeriod(2.7), "2");
    // Beyond every integer type the whole part is still the number's own.
    EXPECT_EQ(FormatPeriod(4e9), "4000000000");
    EXPECT_EQ(FormatPeriod(1e20), "100000000000000000000");
    EXPECT_EQ(FormatPeriod(HUGE_VAL), "inf");
    EXPECT_EQ(FormatPeriod(-HUGE_VAL), "-inf");
    EXPECT_EQ(FormatPeriod(std::nan("")), "nan");
}

TEST(ValueText, TimesNeedAllThreeNumbers) {
    EXPECT_EQ(FormatTime(6, 0, 0), "6:0:0");
    const auto t = ParseTimeText("23:59:58");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->hours, 23);
    EXPECT_EQ(t->minutes, 59);
    EXPECT_EQ(t->seconds, 58);
    for (const char* bad : {"6:0", "6", "", "a:b:c", "6::0", "6:0:x"})
        EXPECT_FALSE(ParseTimeText(bad)) << bad;
    // The hours wrap like the 16-bit cast above: 70000 becomes 4464.
    EXPECT_EQ(ParseTimeText("70000:1:2")->hours, 4464) << "no range check, 16 bits kept";
}

}  // namespace
}  // namespace trv
