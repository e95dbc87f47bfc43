// The synchronization period field: its normalisation and its up-down steps.

#include "operations/sync_period.h"

#include <gtest/gtest.h>

namespace trv {
namespace {

// Each pair is an input text and the text it must normalise to, covering a top limit of 24 and a
// bottom limit of 0.1. A comma is accepted as the decimal separator, hours at one or above lose
// their fraction ("2,9" gives "2"), and non-numbers, negatives, infinity and NaN all fall to 0.1.
TEST(SyncPeriod, TextsAreNormalised) {
    const std::pair<const char*, const char*> cases[] = {
        {"1", "1"},     {"24", "24"},   {"25", "24"},  {"999", "24"}, {"0.5", "0.5"}, {"0,5", "0.5"},
        {",5", "0.5"},  {"0.0", "0.1"}, {"0", "0.1"},  {"", "0.1"},   {"abc", "0.1"}, {"-3", "0.1"},
        {"1.5", "1"},   {"2,9", "2"},   {"9x", "9"},   {"0.05", "0.1"}, {".9", "0.9"}, {"0.99", "1.0"} /* below one hour: tenths */,
        {"1e1", "10"},  {"inf", "0.1"}, {"nan", "0.1"},
    };
    for (const auto& [text, normalised] : cases) EXPECT_EQ(NormalizeSyncPeriodText(text), normalised) << text;
}

// At and above one hour a step is a whole hour, and below it a tenth. Going down from 1.0 gives
// 0.9, and the steps stop at 0.1 and 24.
TEST(SyncPeriod, StepsGoByHoursAboveOneAndByTenthsBelow) {
    struct Case {
        double from;
        bool up;
        double to;
    };
    const Case cases[] = {
        {1.0, false, 0.9}, {1.0, true, 2.0},  {2.0, false, 1.0}, {0.9, true, 1.0}, {0.5, true, 0.6},
        {0.5, false, 0.4}, {0.1, false, 0.1}, {24.0, true, 24.0}, {23.0, true, 24.0}, {5.0, false, 4.0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(StepSyncPeriod(c.from, c.up), c.to) << c.from << (c.up ? " up" : " down");
}

// Here the value is a number clamped the same way as the normalised text, so "30" gives 24.0 and
// an empty text gives 0.1.
TEST(SyncPeriod, TheValueIsTheNumberOfTheTextWithinItsLimits) {
    EXPECT_DOUBLE_EQ(SyncPeriodOf("2,5"), 2.5);
    EXPECT_DOUBLE_EQ(SyncPeriodOf("0.3"), 0.3);
    EXPECT_DOUBLE_EQ(SyncPeriodOf("30"), 24.0);
    EXPECT_DOUBLE_EQ(SyncPeriodOf(""), 0.1);
    EXPECT_EQ(SyncPeriodText(12.0), "12");
}

}  // namespace
}  // namespace trv
