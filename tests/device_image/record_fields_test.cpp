// The field table between the configuration's channels and current inputs and the device's
// records: what each direction keeps.

#include <gtest/gtest.h>

#include "device_image/image_fields.h"
#include "protocol/records/table_records.h"
#include "settings/configuration.h"

namespace trv {
namespace {

// The length is counted in characters, not bytes. The 40-character Cyrillic name keeps its first
// 31 characters, far more than 31 bytes in UTF-8, so a cut by bytes would split a letter. Both
// directions keep the same text.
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
        const SIndividualArchiveParameters record = ChannelRecordOf(channel);
        EXPECT_EQ(record.name, c.kept);
        EXPECT_EQ(ChannelDataOf(record).name, c.kept);
    }
}

TEST(ChannelRecords, FlagsBecomeTrueOnlyForTheValuesThatMeanOn) {
    // Archiving and archive-on-failure are on only for 1, while in-use is on for any non-zero
    // value, 2 and -1 included. The way back writes 1 or 0, so other values do not survive the
    // round trip.
    const struct { std::int32_t value; bool archiving, inUse; } cases[] = {
        {0, false, false}, {1, true, true}, {2, false, true}, {-1, false, true},
    };
    for (const auto& c : cases) {
        CChanelData channel;
        channel.archiving_state = channel.crash = channel.in_use = c.value;
        const SIndividualArchiveParameters record = ChannelRecordOf(channel);
        EXPECT_EQ(record.archiving, c.archiving) << c.value;
        EXPECT_EQ(record.archiveOnFailure, c.archiving) << c.value;
        EXPECT_EQ(record.inUse, c.inUse) << c.value;
        const CChanelData back = ChannelDataOf(record);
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
    // kNoIndex goes into the record as 0xFFFF and comes back as 65535, the same stored form the
    // channel table uses for an index shown as -1. channelNumber is left as kChannelNotRead, and
    // every other field must return unchanged.
    const SIndividualArchiveParameters record = ChannelRecordOf(channel);
    EXPECT_EQ(record.index, 0xFFFF);
    EXPECT_EQ(record.channelNumber, kChannelNotRead) << "the operation sets the number";
    EXPECT_EQ(ChannelDataOf(record), channel);
    EXPECT_EQ(ChannelDataOf(record).index, 65535);
}

TEST(CurrentInputRecords, MapFieldByField) {
    CCurrentChannelData input;
    input.meter_range = 2;
    input.filter = 7;
    input.min_phisical = -4.5f;
    input.max_phisical = 250.0f;
    // Meter range and filter become unsigned record fields. A default record must map to a default
    // input, so an empty record yields no stray values.
    const SCurrentChannelArchiveParameters record = CurrentInputRecordOf(input);
    EXPECT_EQ(record.meterRange, 2u);
    EXPECT_EQ(record.filter, 7u);
    EXPECT_EQ(CurrentInputDataOf(record), input);
    EXPECT_EQ(CCurrentChannelData(), CurrentInputDataOf(SCurrentChannelArchiveParameters()));
}

TEST(CommonRecords, FileFieldsGoBothWaysAndTheArchiveTextsStayTheDevices) {
    CConfigurationData c;
    c.port_speed_arch = 7;
    c.stop_bits_count = 1;
    c.parity = 2;
    c.device_address_arch = 200;
    c.call_delay_arch = 40;
    c.mode = 1;
    c.polling_interval = 250;
    c.archive_period = 60;
    c.overflow_behavior = 1;
    c.clock_correction = -12;
    c.master_spy = 30;
    c.digital_signature = 2;  // any value but 0 switches signatures on
    c.errorLogSuppression = 5;
    c.timeheader = "Время";
    // The record takes the file's values, but the three archive texts stay empty here because they
    // remain the device's. The header is the one text that comes from the file.
    const SGlobalArchiveParameters record = CommonRecordOf(c);
    EXPECT_EQ(record.networkSpeedCode, 7u);
    EXPECT_EQ(record.clockCorrection, -12);
    EXPECT_TRUE(record.lineSignatures);
    EXPECT_EQ(record.timeHeader, "Время");
    EXPECT_TRUE(record.noDataText.empty() && record.timeoutText.empty() && record.pollErrorText.empty());

    CConfigurationData back;
    StoreCommonRecord(record, back);
    EXPECT_EQ(CommonRecordOf(back), record);
    // The record holds signatures as a flag, so a digital_signature of 2 returns as 1. The record
    // rebuilt from the stored configuration still equals the first one.
    EXPECT_EQ(back.digital_signature, 1);
    EXPECT_EQ(back.master_spy, 30);
    EXPECT_EQ(back.timeheader, "Время");
}

TEST(NetRecords, SpeedAddressAndDelayGoBothWays) {
    CConfigurationData c;
    c.port_speed = 9;
    c.device_address = 247;
    c.call_delay = 3;
    const SNetParameters record = NetRecordOf(c);
    // The fields are in the order speed, address, delay.
    EXPECT_EQ(record, (SNetParameters{9, 247, 3}));
    CConfigurationData back;
    StoreNetRecord(record, back);
    EXPECT_EQ(back.port_speed, 9);
    EXPECT_EQ(back.device_address, 247);
    EXPECT_EQ(back.call_delay, 3);
}

}  // namespace
}  // namespace trv
