/*
 * Builds one history row from four channel entries with Add and reads it back with Csv. The header
 * starts with the time column, followed by the channel names up to channel 64. The row holds the
 * time, then channel 1's signed 16-bit value scaled by its decimal point, then channel 2's float.
 * The entry whose device copy is not valid and the one in a network error state leave their
 * columns empty.
 */
#include "editing/live_value_history.h"

#include <gtest/gtest.h>

#include <bit>

#include "settings/configuration.h"
#include "settings/localization.h"

namespace trv {
namespace {

TEST(LiveValueHistoryTest, CsvHasOneRowPerReplyWithTheValuesThePageShowed) {
    auto configuration = std::make_unique<CConfigurationData>();
    configuration->ChannelCopyValid[0] = configuration->ChannelCopyValid[1] = true;
    configuration->channels[0].format_float_digits = -1;
    LiveValueEntries entries{};
    entries[0] = {0, 0, 0, 0xFFFE};                               // -0.2
    entries[1] = {0, 4, 0, std::bit_cast<std::uint32_t>(2.5f)};  // a float
    entries[2] = {0, 0, 0, 5};                                    // no valid device copy
    entries[3] = {5, 0, 7, 0};                                    // a state
    CLiveValueHistory history;
    // 2026-11-03 12:00:05 local time.
    std::tm local{};
    local.tm_sec = 5;
    local.tm_hour = 12;
    local.tm_mday = 3;
    local.tm_mon = 10;
    // tm_year counts from 1900 and tm_mon from 0. tm_isdst -1 lets mktime choose daylight saving,
    // so the printed time matches the fields set here.
    local.tm_year = 126;
    local.tm_isdst = -1;
    history.Add(std::chrono::system_clock::from_time_t(std::mktime(&local)), entries, *configuration);

    const std::string csv = history.Csv();
    const std::string header = csv.substr(0, csv.find("\r\n"));
    EXPECT_EQ(header.rfind(Tr("IDS_TIME_HEADER") + "," + Tr("IDS_CHANEL_NAME_PATTERN") + " 1,", 0), 0u);
    EXPECT_NE(header.find(Tr("IDS_CHANEL_NAME_PATTERN") + " 64"), std::string::npos);
    const std::string row = csv.substr(header.size() + 2);
    // 64 channel columns follow the time and two are filled, so 62 commas lead into the empty
    // ones.
    EXPECT_EQ(row, "2026-11-03 12:00:05,-0.2,2.5" + std::string(62, ',') + "\r\n");
}

}  // namespace
}  // namespace trv
