#include <gtest/gtest.h>

#include "protocol/records/device_records.h"
#include "protocol/records/table_records.h"

namespace trv {
namespace {

TEST(ChannelRecords, NamesKeepAtMost31CharactersCountedAsCharacters) {
    const struct { std::string name, kept; } cases[] = {
        {std::string(31, 'a'), std::string(31, 'a')},
        {std::string(32, 'b'), std::string(31, 'b')},
        {"Давление на входе насоса №2 (кПа) резерв", "Давление на входе насоса №2 (кП"},
        {"", ""},
    };
    for (const auto& c : cases) {
        CChanelData channel;
        channel.name = c.name;
        const SIndividualArchiveParameters record = channel.ToDeviceRecord();
        EXPECT_EQ(record.name, c.kept);
        EXPECT_EQ(CChanelData::FromDeviceRecord(record).name, c.kept);
    }
}

TEST(ChannelRecords, FlagsBecomeTrueOnlyForTheValuesThatMeanOn) {
    const struct { std::int32_t value; bool archiving, inUse; } cases[] = {
        {0, false, false}, {1, true, true}, {2, false, true}, {-1, false, true},
    };
    for (const auto& c : cases) {
        CChanelData channel;
        channel.archiving_state = channel.crash = channel.in_use = c.value;
        const SIndividualArchiveParameters record = channel.ToDeviceRecord();
        EXPECT_EQ(record.archiving, c.archiving) << c.value;
        EXPECT_EQ(record.archiveOnFailure, c.archiving) << c.value;
        EXPECT_EQ(record.inUse, c.inUse) << c.value;
        const CChanelData back = CChanelData::FromDeviceRecord(record);
        EXPECT_EQ(back.archiving_state, c.archiving ? 1 : 0);
        EXPECT_EQ(back.in_use, c.inUse ? 1 : 0);
    }
}

TEST(ChannelRecords, EveryFieldSurvivesTheRoundTrip) {
    CChanelData channel;
    channel.archiving_state = 1;
    channel.name = "Расход 7";
    channel.protocol = 2;
    channel.net_address = 247;
    channel.delay = 65535;
    channel.datatype = 12;
    channel.format_float_digits = -3;
    channel.crash = 1;
    channel.bound = 0.125f;
    channel.function = 1;
    channel.register_address = 40001;
    channel.chain = 4;
    channel.address_length = 1;
    channel.hash = 0xBEEF;
    channel.index = kNoIndex;
    channel.in_use = 1;
    const SIndividualArchiveParameters record = channel.ToDeviceRecord();
    EXPECT_EQ(record.index, 0xFFFF);
    EXPECT_EQ(record.channelNumber, kChannelNotRead) << "the operation sets the number";
    EXPECT_EQ(CChanelData::FromDeviceRecord(record), channel);
    EXPECT_EQ(CChanelData::FromDeviceRecord(record).index, 65535);
}

TEST(ChannelRecords, EqualityIgnoresTheParameterNameOnly) {
    CChanelData a, b;
    b.parameterName = "Temperature";
    b.parameterNameKnown = 1;
    EXPECT_EQ(a, b);
    b.bound = 0.5f;
    EXPECT_NE(a, b);
}

TEST(CurrentInputRecords, MapFieldByField) {
    CCurrentChannelData input;
    input.meter_range = 2;
    input.filter = 7;
    input.min_phisical = -4.5f;
    input.max_phisical = 250.0f;
    const SCurrentChannelArchiveParameters record = input.ToDeviceRecord();
    EXPECT_EQ(record.meterRange, 2u);
    EXPECT_EQ(record.filter, 7u);
    EXPECT_EQ(CCurrentChannelData::FromDeviceRecord(record), input);
    EXPECT_EQ(CCurrentChannelData(), CCurrentChannelData::FromDeviceRecord(SCurrentChannelArchiveParameters()));
}

TEST(ScheduleRecord, DefaultsAndEquality) {
    const CArchivingScheduleParameters schedule;
    EXPECT_TRUE(schedule.continuous);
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
    for (std::uint32_t code = 0; code < 10; ++code)
        EXPECT_EQ(SpeedCodeOfBaudRate(BaudRateOfSpeedCode(code)), static_cast<int>(code));
    EXPECT_EQ(BaudRateOfSpeedCode(3), 9600u);
    EXPECT_EQ(BaudRateOfSpeedCode(10), 0u);
    EXPECT_EQ(SpeedCodeOfBaudRate(12345), -1);
}

}  // namespace
}  // namespace trv
