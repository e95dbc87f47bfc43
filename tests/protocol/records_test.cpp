/*
 * Checks the record types' equality and defaults. Channel records compare equal when only the two
 * parameter-name fields differ, but not when the bound differs. The archiving schedule defaults to
 * continuous, with four enabled ranges that each end on a whole hour. The baud-rate table maps
 * speed codes 0 to 9 both ways, and answers 0 or -1 outside that table.
 */
#include <gtest/gtest.h>

#include "protocol/records/device_records.h"
#include "protocol/records/table_records.h"

namespace trv {
namespace {

TEST(ChannelRecords, EqualityIgnoresTheParameterNameOnly) {
    CChanelData a, b;
    b.parameterName = "Temperature";
    b.parameterNameKnown = 1;
    EXPECT_EQ(a, b);
    b.bound = 0.5f;
    EXPECT_NE(a, b);
}

TEST(ScheduleRecord, DefaultsAndEquality) {
    const CArchivingScheduleParameters schedule;
    EXPECT_TRUE(schedule.continuous);
    // The default ranges run from hour 0 to 5, 6 to 11, 12 to 17 and 18 to 23.
    const std::uint16_t starts[] = {0, 6, 12, 18}, ends[] = {5, 11, 17, 23};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(schedule.ranges[i].enabled);
        EXPECT_EQ(schedule.ranges[i].startHour, starts[i]);
        EXPECT_EQ(schedule.ranges[i].endHour, ends[i]);
        EXPECT_EQ(schedule.ranges[i].endMinute, 0);
    }
    CArchivingScheduleParameters other;
    other.continuous = false;
    for (auto& r : other.ranges) r.enabled = false;  // a valid record: archive never
    EXPECT_NE(other, schedule);
    other = schedule;
    other.ranges[2].endSecond = 1;
    EXPECT_NE(other, schedule);
}

TEST(SpeedCodes, MapBothWays) {
    // Each code from 0 to 9 must survive the trip through its baud rate and back.
    for (std::uint32_t code = 0; code < 10; ++code)
        EXPECT_EQ(SpeedCodeOfBaudRate(BaudRateOfSpeedCode(code)), static_cast<int>(code));
    EXPECT_EQ(BaudRateOfSpeedCode(3), 9600u);
    EXPECT_EQ(BaudRateOfSpeedCode(10), 0u);
    EXPECT_EQ(SpeedCodeOfBaudRate(12345), -1);
}

}  // namespace
}  // namespace trv
