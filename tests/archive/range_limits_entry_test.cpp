/*
 * Tests RangeFieldValue, which reads a limit typed as text: empty text or a lone sign gives 0,
 * either separator is accepted, and reading stops at a second separator or a letter. It also tests
 * CheckRangeLimits, which reports which group of a RangeLimits has its upper limit below its lower
 * one.
 */
#include "archive/range_limits_entry.h"

#include <gtest/gtest.h>

namespace trv {
namespace {

struct SFieldCase {
    const char* name;
    const char* text;
    double expected;
};

class RangeFieldValueTest : public ::testing::TestWithParam<SFieldCase> {};

TEST_P(RangeFieldValueTest, ReadsAsAnArchiveField) {
    EXPECT_EQ(RangeFieldValue(GetParam().text), GetParam().expected);
}

// ",25" reads 0.25: a separator may come first. "1.5.7" gives 1.5 because reading stops at the
// second separator, and "7x" gives 7.
INSTANTIATE_TEST_SUITE_P(
    Fields, RangeFieldValueTest,
    ::testing::Values(SFieldCase{"EmptyIsZero", "", 0}, SFieldCase{"SignAloneIsZero", "-", 0},
                      SFieldCase{"Integer", "20", 20}, SFieldCase{"Negative", "-5", -5},
                      SFieldCase{"Plus", "+3", 3}, SFieldCase{"CommaSeparator", "12,5", 12.5},
                      SFieldCase{"PointSeparator", "0.1", 0.1}, SFieldCase{"StopsAtASecondSeparator", "1.5.7", 1.5},
                      SFieldCase{"StopsAtALetter", "7x", 7}, SFieldCase{"LeadingSeparator", ",25", 0.25}),
    [](const auto& info) { return std::string(info.param.name); });

struct SLimitsCase {
    const char* name;
    RangeLimits limits;  // warning upper, warning lower, failure upper, failure lower
    RangeLimitsFault expected;
};

class CheckRangeLimitsTest : public ::testing::TestWithParam<SLimitsCase> {};

TEST_P(CheckRangeLimitsTest, UpperBelowLowerIsRefusedWarningFirst) {
    EXPECT_EQ(CheckRangeLimits(GetParam().limits), GetParam().expected);
}

// Equal limits are accepted; only an upper limit strictly below its lower one is refused. When
// both groups are wrong, the warning group is named. In NegativeLimits the warning group, -1 over
// -2, is fine, but the failure upper limit -0.5 lies below -0.25.
INSTANTIATE_TEST_SUITE_P(
    Groups, CheckRangeLimitsTest,
    ::testing::Values(SLimitsCase{"Ordered", {20, 10, 30, 15}, RangeLimitsFault::None},
                      SLimitsCase{"EqualLimitsAccepted", {10, 10, 15, 15}, RangeLimitsFault::None},
                      SLimitsCase{"AllEmptyIsZeroToZero", {0, 0, 0, 0}, RangeLimitsFault::None},
                      SLimitsCase{"WarningUpperBelowLower", {9, 10, 30, 15}, RangeLimitsFault::Warning},
                      SLimitsCase{"FailureUpperBelowLower", {20, 10, 14.5, 15}, RangeLimitsFault::Failure},
                      SLimitsCase{"BothWrongNamesTheWarningGroup", {9, 10, 14, 15}, RangeLimitsFault::Warning},
                      SLimitsCase{"NegativeLimits", {-1, -2, -0.5, -0.25}, RangeLimitsFault::Failure}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace trv
