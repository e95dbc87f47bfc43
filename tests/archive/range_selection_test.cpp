/*
 * Tests ClassOfValue, which puts one value into Failure, Warning or Outside for a RangeLimits. It
 * also tests SelectByRange, which builds a value table from files and classifies every record of
 * each picked channel, giving each channel its per-row classes and an overall class, with one
 * outcome for the whole selection. Limits include their ends and are compared as 64-bit reals. A
 * value in both ranges counts as Failure, and no value is Outside even when the limits are
 * infinite. A stop request through SArchiveTaskHooks makes SelectByRange return nothing.
 */
#include "archive/range_selection.h"

#include <gtest/gtest.h>

#include "archive_test_support.h"

namespace trv {
namespace {

constexpr double kInf = kNoValue;
using RC = RangeClass;

struct SClassCase {
    const char* name;
    double value;
    RangeLimits limits;
    RangeClass expected;
};

class ClassOfValueTest : public ::testing::TestWithParam<SClassCase> {};

TEST_P(ClassOfValueTest, FailureFirstThenWarning) {
    EXPECT_EQ(ClassOfValue(GetParam().value, GetParam().limits), GetParam().expected);
}

// warning 10..20, failure 15..30
constexpr RangeLimits kLimits{20, 10, 30, 15};

// With kLimits, 17 lies in both ranges and is a Failure; 12 lies only in the warning range; 40
// lies in neither. A value on either end of a range lies inside it.
INSTANTIATE_TEST_SUITE_P(
    Values, ClassOfValueTest,
    ::testing::Values(SClassCase{"InBothIsFailure", 17, kLimits, RC::Failure},
                      SClassCase{"Warning", 12, kLimits, RC::Warning},
                      SClassCase{"Outside", 40, kLimits, RC::Outside},
                      SClassCase{"OnTheWarningLowerLimit", 10, kLimits, RC::Warning},
                      SClassCase{"OnTheFailureUpperLimit", 30, kLimits, RC::Failure},
                      SClassCase{"JustBelow", 9.999999, kLimits, RC::Outside},
                      // 0.1 and 0.7 are no 32-bit reals (0.1f is above 0.1, 0.7f below 0.7); compared
                      // as 64-bit reals a value equal to the limit lies inside.
                      SClassCase{"ValueOnAFractionalLowerLimit", 0.1, RangeLimits{0.2, 0.1, 0, 0}, RC::Warning},
                      SClassCase{"ValueOnAFractionalUpperLimit", 0.7, RangeLimits{0.7, 0.5, 0, 0}, RC::Warning},
                      SClassCase{"NoValueIsOutsideEvenOfInfiniteLimits", kInf, RangeLimits{kInf, 0, kInf, 0}, RC::Outside},
                      SClassCase{"MinusInfinityInAnOpenRange", -kInf, RangeLimits{0, -kInf, 0, 0}, RC::Warning},
                      SClassCase{"EqualLimits", 5, RangeLimits{5, 5, 0, 0}, RC::Warning}),
    [](const ::testing::TestParamInfo<SClassCase>& info) { return std::string(info.param.name); });

class SelectByRangeTest : public ::testing::Test {
protected:
    // The header names three channels, then one signed data line per row at seconds 0, 1, 2 and so
    // on. The time is built as "00:00:0" plus the number, so only up to ten rows get well-formed
    // times.
    std::string File(const std::string& name, const std::vector<std::vector<std::string>>& rows) {
        std::vector<std::string> lines{"Time;Ch1;Ch2;Ch3"};
        int second = 0;
        for (const auto& fields : rows) lines.push_back(test::DataLine("00:00:0" + std::to_string(second++), fields));
        return folder_.Write(name, test::SignLines(lines, test::TestKey()));
    }
    test::CScratchFolder folder_;
};

TEST_F(SelectByRangeTest, ClassifiesEveryRecordOfThePickedChannels) {
    // Traced for channel 0: 17 is a Failure, 12 a Warning and 40 Outside, so its overall class is
    // Failure. Channel 2 reads 40, 0.1 and 11 and has a Warning at most, so Warning is its overall
    // class. Channel 3 holds nothing, so it stays Outside.
    const std::string file = File("2026-03-04.csv", {{"17", "12", "40"}, {"12", "", "0,1"}, {"40", "16.5", "+11"}});
    const std::optional<SRangeResult> result =
        SelectByRange({file}, PickedChannels().set(0).set(1).set(2).set(3), kLimits);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, ValueSelectionOutcome::Found);
    ASSERT_EQ(result->channels.size(), 4u);
    EXPECT_EQ(result->channels[0].classes, (std::vector<RC>{RC::Failure, RC::Warning, RC::Outside}));
    EXPECT_EQ(result->channels[0].overall, RC::Failure);
    EXPECT_EQ(result->channels[1].classes, (std::vector<RC>{RC::Warning, RC::Outside, RC::Failure}))
        << "16.5 keeps its fraction";
    EXPECT_EQ(result->channels[2].classes, (std::vector<RC>{RC::Outside, RC::Outside, RC::Warning})) << "+11 is 11";
    EXPECT_EQ(result->channels[2].overall, RC::Warning);
    EXPECT_EQ(result->channels[3].overall, RC::Outside) << "an empty channel";
    EXPECT_EQ(result->table.channels, (std::vector<std::int32_t>{0, 1, 2, 3}));
    ASSERT_EQ(result->table.Rows(), 3u);
    EXPECT_EQ(result->table.moments[2], (SMoment{2026, 3, 4, 0, 0, 2}));
    // "0,1" reads as the same double as the literal 0.1.
    EXPECT_EQ(result->table.Value(1, 2), 0.1);
}

TEST_F(SelectByRangeTest, OutcomesWhenThereIsNothingToShow) {
    // Values 1 and 2 lie outside both ranges, so there are values but NothingInRange. A file with
    // only a header has no values at all and gives NoValues.
    const std::string values = File("v.csv", {{"1"}, {"2"}});
    const std::optional<SRangeResult> none = SelectByRange({values}, PickedChannels().set(0), kLimits);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->outcome, ValueSelectionOutcome::NothingInRange);
    const std::string headers = folder_.Write("h.csv", "Time;Ch1\r\n");
    const std::optional<SRangeResult> empty = SelectByRange({headers}, PickedChannels().set(0), kLimits);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->outcome, ValueSelectionOutcome::NoValues);
}

TEST_F(SelectByRangeTest, StopDiscardsEverything) {
    const std::string file = File("v.csv", {{"17"}});
    SArchiveTaskHooks hooks;
    // The hook says stop at every query, so no partial result comes back; the result is nullopt.
    hooks.stopRequested = [] { return true; };
    EXPECT_EQ(SelectByRange({file}, PickedChannels().set(0), kLimits, hooks), std::nullopt);
}

}  // namespace
}  // namespace trv
