// The renaming of channel names the tool cannot show, and the firmware test of the archive texts.

#include <gtest/gtest.h>

#include <string>

#include "protocol/channel_name_rule.h"
#include "protocol/firmware_version.h"

namespace trv {
namespace {

struct NameCase {
    const char* pattern;
    const char* nameRead;
    std::uint16_t channel;
    const char* nameAfter;
    bool writeBack;
};

TEST(ChannelNameRule, ReplacesUnreadableNamesAndWritesBackOnlyWhatChanges) {
    const NameCase cases[] = {
        {"Канал", "Flow 1", 2, "Flow 1", false},       // nothing to do
        {"Канал", "Давление P1", 2, "Канал 3", true},  // replaced and written back
        {"Канал", "Канал 3", 2, "Канал 3", false},     // the replacement read back again
        {"Канал", "Канал 4", 2, "Канал 3", true},      // another channel's name
        {"Channel", "Давление", 63, "Channel 64", true},
        {"Channel", "Channel 64", 63, "Channel 64", false},  // Latin names are left alone
        {"Channel", "\xE2\x80\xB0", 0, "Channel 1", true},   // "‰", byte 0x89
        {"Channel", "a\xEF\xBF\xBD", 0, "Channel 1", true},  // byte 0x98, which has no character
    };
    for (const NameCase& c : cases) {
        SIndividualArchiveParameters r;
        r.channelNumber = c.channel;
        r.name = c.nameRead;
        EXPECT_EQ(ApplyChannelNameRule(r, c.pattern), c.writeBack)
            << c.pattern << " / " << c.nameRead;
        EXPECT_EQ(r.name, c.nameAfter) << c.pattern << " / " << c.nameRead;
    }
}

TEST(ChannelNameRule, APatternTheCodePageLacksIsComparedAsTheDeviceKeepsIt) {
    // "Канал✓ 1" reaches the device as "Канал? 1"; reading that back must not write it again.
    SIndividualArchiveParameters r;
    r.channelNumber = 0;
    r.name = "Канал? 1";
    EXPECT_FALSE(ApplyChannelNameRule(r, "Канал\xE2\x9C\x93"));
}

TEST(ChannelNameRule, TheReplacementNeverExceedsARecordName) {
    const std::string pattern(40, 'p');
    EXPECT_EQ(ChannelReplacementName(pattern, 9), std::string(31, 'p'));
    EXPECT_EQ(ChannelReplacementName("Канал", 9), "Канал 10");
}

TEST(FirmwareVersion, TheNumberAfterThePrefixInHundredths) {
    struct Case {
        const char* slaveId;
        std::uint32_t hundredths;
        bool texts;
    };
    const Case cases[] = {
        {"TRV-340 V1.45", 145, true},  // not 144: the test runs on whole numbers
        {"TRV-340 V1.44", 144, false},
        {"TRV-340 V1.449", 144, false},
        {"TRV-340 V1.5", 150, true},
        {"TRV-340 V2", 200, true},
        {"TRV-340 V1.46 build 7", 146, true},
        {"TRV-340 V 1.45", 145, true},
        {"TRV-340 V", 0, false},
        {"TRV-340 Vx1.45", 0, false},
        {"TRV-340 V-1.45", 0, false},
        {"TRV-341 V1.45", 0, false},
        {"", 0, false},
        {"TRV-340 V99999999999999999999", 0xFFFFFFFFu, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FirmwareVersionHundredths(c.slaveId), c.hundredths) << c.slaveId;
        EXPECT_EQ(HasArchiveTexts(FirmwareVersionHundredths(c.slaveId)), c.texts) << c.slaveId;
    }
}

}  // namespace
}  // namespace trv
