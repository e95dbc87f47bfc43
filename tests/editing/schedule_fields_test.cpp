// The archiving schedule group's rules: seconds as shown, which controls are enabled, the
// modified marks against the device copy and when a save writes.

#include "editing/schedule_fields.h"

#include <gtest/gtest.h>

namespace trv {
namespace {

// Continuous archiving disables both controls of a range. Otherwise the box stays enabled and its
// times follow the tick. In these cases the first flag of SRangeEnabling follows the box and the
// second follows the times.
TEST(ScheduleFieldsTest, RangeControlsAreEnabledOnlyWhileScheduledAndTicked) {
    struct SCase {
        bool continuous, ticked;
        SRangeEnabling enabling;
    };
    const SCase cases[] = {{true, true, {false, false}},
                           {true, false, {false, false}},
                           {false, true, {true, true}},
                           {false, false, {true, false}}};
    for (const SCase& c : cases)
        EXPECT_EQ(RangeEnabling(c.continuous, c.ticked), c.enabling) << c.continuous << c.ticked;
}

class ScheduleCopyTest : public ::testing::Test {
protected:
    // The device copy is a default schedule made non-continuous, with range 1 starting at minute
    // 30. copy itself then serves as the shown schedule.
    ScheduleCopyTest() {
        copy.continuous = false;
        copy.ranges[1].startMinute = 30;
        StoreScheduleCopy(copy, configuration);
    }
    CConfigurationData configuration;
    CArchivingScheduleParameters copy;
};

// With the copy flag cleared, even the identical schedule marks continuous and all three marks of
// every range, and a save writes.
TEST_F(ScheduleCopyTest, WithoutAValidCopyEverythingIsMarkedAndWritten) {
    configuration.ScheduleCopyValid = false;
    const SScheduleMarks marks = ScheduleMarks(copy, configuration);
    EXPECT_TRUE(marks.continuous);
    for (const SRangeMarks& range : marks.ranges) EXPECT_EQ(range, (SRangeMarks{true, true, true}));
    EXPECT_TRUE(ScheduleWriteNeeded(copy, configuration));
}

TEST_F(ScheduleCopyTest, TheCopyItselfIsUnmarkedAndNotWrittenAgain) {
    EXPECT_EQ(ScheduleMarks(copy, configuration), SScheduleMarks{});
    EXPECT_FALSE(ScheduleWriteNeeded(copy, configuration));
}

TEST_F(ScheduleCopyTest, EachChangeMarksItsOwnControl) {
    struct SCase {
        const char* name;
        void (*change)(CArchivingScheduleParameters&);
        SScheduleMarks marks;
    };
    // Builds marks with only range n set to m. In SRangeMarks the box comes first, the start time
    // second and the end time third, as the cases show.
    const auto rangeMarks = [](std::size_t n, SRangeMarks m) {
        SScheduleMarks marks;
        marks.ranges[n] = m;
        return marks;
    };
    const SCase cases[] = {
        {"continuous", [](CArchivingScheduleParameters& s) { s.continuous = true; }, SScheduleMarks{.continuous = true}},
        {"range box", [](CArchivingScheduleParameters& s) { s.ranges[2].enabled = false; },
         rangeMarks(2, {true, false, false})},
        {"start minute", [](CArchivingScheduleParameters& s) { s.ranges[1].startMinute = 31; },
         rangeMarks(1, {false, true, false})},
        {"end hour", [](CArchivingScheduleParameters& s) { s.ranges[3].endHour = 22; },
         rangeMarks(3, {false, false, true})},
    };
    for (const SCase& c : cases) {
        // Each case starts from the copy, so only its own change differs.
        CArchivingScheduleParameters shown = copy;
        c.change(shown);
        EXPECT_EQ(ScheduleMarks(shown, configuration), c.marks) << c.name;
        EXPECT_TRUE(ScheduleWriteNeeded(shown, configuration)) << c.name;
    }
}

TEST_F(ScheduleCopyTest, SecondsAreAlwaysZeroAsShown) {
    CArchivingScheduleParameters device = copy;
    device.ranges[0].startSecond = 15;
    device.ranges[0].endSecond = 59;
    // Replaces the fixture's copy with one whose range 0 keeps seconds.
    StoreScheduleCopy(device, configuration);
    const CArchivingScheduleParameters shown = ScheduleAsShown(device);
    EXPECT_EQ(shown.ranges[0].startSecond, 0);
    EXPECT_EQ(shown.ranges[0].endSecond, 0);
    // A device that keeps seconds differs from what the fields can show: the times are marked
    // and a save writes them with seconds 0.
    EXPECT_EQ(ScheduleMarks(shown, configuration).ranges[0], (SRangeMarks{false, true, true}));
    EXPECT_TRUE(ScheduleWriteNeeded(shown, configuration));
}

}  // namespace
}  // namespace trv
