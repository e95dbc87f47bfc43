// The session's register operations against the simulated device, which implements the register
// map on its own: what is written reads back, the write-only key arrives, the read-only blocks
// decode, the clock runs, unreadable channel names are renamed once, and the archive texts follow
// the firmware version.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "protocol/channel_codec.h"
#include "protocol/live_values_codec.h"
#include "protocol/register_words.h"
#include "protocol/session_operations.h"
#include "protocol/trv_state_codec.h"
#include "sim_session.h"

namespace trv {
namespace {

using test::kSimSlave;

// Each test calls Start(), which launches a new simulator, so registers written in one test never
// reach another.
class SessionRegisters : public test::SessionOnSim {};

// Builds a channel record with every field set and some fields derived from n, so records of
// different channels differ. For example, with n = 5 archiving is off because 5 is odd, the
// network address is 105 and the register address is 0x205.
SIndividualArchiveParameters Channel(std::uint16_t n, const std::string& name) {
    SIndividualArchiveParameters c;
    c.channelNumber = n;
    c.name = name;
    c.archiving = n % 2 == 0;
    c.inUse = true;
    c.protocol = 1;
    c.networkAddress = static_cast<std::uint16_t>(100 + n);
    c.responseTimeout = 1500;
    c.dataType = 9;
    c.decimalPoint = -2;
    c.archiveOnFailure = true;
    c.archivingThreshold = 0.25f;
    c.modbusFunction = 1;
    c.registerAddress = static_cast<std::uint16_t>(0x200 + n);
    c.chain = 3;
    c.addressLength = 1;
    c.hash = 0xBEEF;
    c.index = 7;
    return c;
}

// One named case of the round-trip table. The name goes into SCOPED_TRACE so that a failure shows
// which block broke.
struct RoundTrip {
    const char* block;
    // Writes a record that differs from the device's start values and checks that it reads back.
    std::function<void(CModBusHelper&)> run;
};

// The cases run one after another on the same session and simulator, so a later case runs against
// a device that the earlier cases have already changed.
TEST_F(SessionRegisters, EveryWritableBlockReadsBackWhatWasWritten) {
    Start();
    const RoundTrip cases[] = {
        {"network",
         [](CModBusHelper& s) {
             // Address and speed stay, or the device would stop answering this session.
             const SNetParameters p{3, kSimSlave, 25};
             ASSERT_TRUE(WriteNetParameters(s, kSimSlave, p, nullptr));
             const auto back = ReadNetParameters(s, kSimSlave, nullptr);
             ASSERT_TRUE(back);
             EXPECT_EQ(*back, p);
         }},
        {"archiving with texts",
         [](CModBusHelper& s) {
             // All four texts are set. Two of them hold Cyrillic letters and the timeout text is
             // 30 characters long, so the text encoding and the text lengths must both survive the
             // round trip.
             SGlobalArchiveParameters p;
             p.networkSpeedCode = 7;
             p.stopBits = 1;
             p.parity = 2;
             p.networkAddress = 33;
             p.networkResponseDelay = 9;
             p.mode = 3;
             p.pollingPeriod = 2500;
             p.archivingPeriod = 60;
             p.cardOverflow = 1;
             p.clockCorrection = -40;
             p.masterSpyTimeout = 12;
             p.lineSignatures = true;
             p.errorLogSuppression = 5;
             p.timeHeader = "Время";
             p.noDataText = "n/a";
             p.timeoutText = std::string(30, 't');
             p.pollErrorText = "Ошибка";
             ASSERT_TRUE(WriteGlobalArchiveParameters(s, kSimSlave, p, nullptr));
             const auto back = ReadGlobalArchiveParameters(s, kSimSlave, nullptr);
             ASSERT_TRUE(back);
             // A returned record is not enough: the session's own failure flag must also stay
             // clear after the read.
             EXPECT_FALSE(s.LastOperationFailed());
             EXPECT_EQ(*back, p);
         }},
        {"channels 0, 5 and 63",
         [](CModBusHelper& s) {
             // These are the first channel, one in the middle and the last one (63). Each channel
             // number selects its own block on the device.
             for (std::uint16_t n : {0, 5, 63}) {
                 const auto c = Channel(n, "Flow " + std::to_string(n));
                 ASSERT_TRUE(WriteIndividualArchiveParameters(s, kSimSlave, c, nullptr));
                 const auto back = ReadIndividualArchiveParameters(s, kSimSlave, n, nullptr);
                 ASSERT_TRUE(back);
                 EXPECT_EQ(*back, c) << n;
             }
         }},
        {"current inputs",
         [](CModBusHelper& s) {
             // Edge values: filters of 0 and 65535, and limits of ±1e6 as well as fractional ones,
             // all of which must come back unchanged through the float encoding.
             const std::array<SCurrentChannelArchiveParameters, 4> in{{{1, 10, -5.0f, 5.0f},
                                                                       {2, 20, 0.0f, 1.5f},
                                                                       {0, 65535, 4.0f, 20.0f},
                                                                       {1, 0, -1e6f, 1e6f}}};
             ASSERT_TRUE(WriteCurrentChannelParameters(s, kSimSlave, in, nullptr));
             const auto back = ReadCurrentChannelParameters(s, kSimSlave, nullptr);
             ASSERT_TRUE(back);
             EXPECT_EQ(*back, in);
         }},
        {"schedule",
         [](CModBusHelper& s) {
             CArchivingScheduleParameters p;
             p.continuous = false;
             // The other ranges keep their defaults but are part of the record, so every range
             // must read back as written.
             p.ranges[1] = {false, 7, 30, 15, 8, 45, 59};
             p.ranges[3] = {true, 20, 0, 1, 23, 59, 58};
             ASSERT_TRUE(WriteScheduleParameters(s, kSimSlave, p, nullptr));
             CArchivingScheduleParameters back;
             // This is set opposite to what was written, because the read fills an existing
             // object: a read that left this field alone would fail the comparison.
             back.continuous = true;
             ASSERT_TRUE(ReadScheduleParameters(s, kSimSlave, back, nullptr));
             EXPECT_EQ(back, p);
         }},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.block);
        // Session() returns the fixture's single session by reference, so every case uses the same
        // open port.
        c.run(Session());
    }
}

TEST_F(SessionRegisters, AllChannelsAtOnce) {
    Start();
    // All 64 channel records go out in one call and come back in one call. The names K0 to K63
    // keep each record distinct.
    std::array<SIndividualArchiveParameters, kChannelCount> all;
    for (std::uint16_t n = 0; n < kChannelCount; ++n) all[n] = Channel(n, "K" + std::to_string(n));
    ASSERT_TRUE(WriteAllIndividualArchiveParameters(Session(), kSimSlave, all, nullptr));
    const auto back = ReadAllIndividualArchiveParameters(Session(), kSimSlave, nullptr);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, all);
}

TEST_F(SessionRegisters, TheKeyArrivesWithTheBytesOfEachPairExchanged) {
    Start();
    const std::array<std::uint8_t, 16> key{0x01, 0x02, 0x03, 0x04, 0xA5, 0x5A, 0xFF, 0x00,
                                           0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80};
    ASSERT_TRUE(WriteDigitalSignatureKey(Session(), kSimSlave, key, nullptr));
    // The log shows the request as it arrived: slave 0x10 (kSimSlave = 16), function 0x10 writing
    // 8 registers from 0x00C0 with 16 data bytes. The key's first bytes 01 02 03 04 appear as 02
    // 01 04 03.
    EXPECT_TRUE(Sim().WaitForLog("rx 10 10 00 c0 00 08 10 02 01 04 03"));
    const auto state = Sim().State();
    ASSERT_TRUE(state);
    // The device's own state holds the key in the order it was given.
    EXPECT_EQ(state->key, key);
    // A key one byte short is refused.
    EXPECT_FALSE(WriteDigitalSignatureKey(Session(), kSimSlave, std::span(key).first(15), nullptr));
}

TEST_F(SessionRegisters, ReadOnlyBlocksDecodeWhatTheDeviceHolds) {
    Start();
    const auto state = ReadTrvState(Session(), kSimSlave, nullptr);
    ASSERT_TRUE(state);
    const auto live = ReadChannelOperationalParameters(Session(), kSimSlave, nullptr);
    ASSERT_TRUE(live);
    const auto dump = Sim().State();
    ASSERT_TRUE(dump);

    // The decoded values are compared with the simulator's register dump rather than with fixed
    // numbers, so the decoding must match whatever the device holds, word by word.
    const auto stateWords = dump->Registers(kTrvStateBlock.first, kTrvStateBlock.count);
    ASSERT_EQ(stateWords.size(), kTrvStateBlock.count);
    EXPECT_EQ(state->lastStartCause, stateWords[0]);
    EXPECT_EQ(state->lastNetworkError, stateWords[1]);
    EXPECT_EQ(state->statusFlags, stateWords[18]);
    // The signature has 66 characters: "0x" followed by 64 hex digits, four per word. That makes
    // 16 words, starting with word 2; only the first word's digits are compared here.
    ASSERT_EQ(state->memorySignature.size(), 66u);
    char hex[5];
    // %04X gives four upper-case digits with leading zeros; for example, word 0x00AB becomes
    // "00AB".
    std::snprintf(hex, sizeof hex, "%04X", stateWords[2]);
    EXPECT_EQ(state->memorySignature.substr(0, 6), std::string("0x") + hex);

    for (std::size_t c = 0; c < kChannelCount; ++c) {
        // Channel c's three words start at kLiveValuesFirst + 3c, so channel 2, for example,
        // starts at kLiveValuesFirst + 6.
        const auto words = dump->Registers(static_cast<std::uint16_t>(kLiveValuesFirst + 3 * c), 3);
        ASSERT_EQ(words.size(), 3u);
        // Word 0 packs three 4-bit fields: bits 0–3 hold the state, bits 4–7 the value type and
        // bits 8–11 the network error code. Words 1 and 2 together form the 32-bit value.
        EXPECT_EQ((*live)[c].state, words[0] & 0x0F) << c;
        EXPECT_EQ((*live)[c].valueType, (words[0] >> 4) & 0x0F) << c;
        EXPECT_EQ((*live)[c].networkErrorCode, (words[0] >> 8) & 0x0F) << c;
        EXPECT_EQ((*live)[c].value, Get32(words, 1)) << c;
    }

    const auto adjustment = AdjustCurrentChannels(Session(), kSimSlave, nullptr);
    ASSERT_TRUE(adjustment);
    // The adjustment shows in the log as a read (function 0x03) of 5 registers from 0x3010 by
    // slave 16.
    EXPECT_TRUE(Sim().WaitForLog("rx 10 03 30 10 00 05"));
}

TEST_F(SessionRegisters, TheClockRunsFromTheTimeWritten) {
    Start();
    const STrvDateTime set{9, 8, 7, 5, 3, 2024};
    const auto before = std::chrono::steady_clock::now();
    ASSERT_TRUE(WriteDateTime(Session(), kSimSlave, set, nullptr));
    // The request carries the six fields as 16-bit words, high byte first, in the order given to
    // STrvDateTime: 9, 8, 7, 5, 3 and 2024 (0x07E8).
    EXPECT_TRUE(Sim().WaitForLog("rx 10 10 00 80 00 06 0c 00 09 00 08 00 07 00 05 00 03 07 e8"));
    const auto now = ReadDateTime(Session(), kSimSlave, nullptr);
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - before)
            .count();
    ASSERT_TRUE(now);
    EXPECT_EQ((std::array<int, 4>{now->year, now->month, now->day, now->hour}),
              (std::array<int, 4>{2024, 3, 5, 7}));
    // Minute and second are combined into seconds past the hour, which is 8*60+9 = 489 at the
    // write, so a step from second 59 into the next minute still compares correctly.
    const int secondsIn = now->minute * 60 + now->second;
    EXPECT_GE(secondsIn, 8 * 60 + 9);
    // The device clock keeps running, so the upper bound adds the measured elapsed time plus one
    // second for the fraction that duration_cast drops.
    EXPECT_LE(secondsIn, 8 * 60 + 9 + elapsed + 1);
}

TEST_F(SessionRegisters, ACyrillicNameComesBackRenamedAndIsWrittenOnce) {
    Start();
    ASSERT_TRUE(
        WriteIndividualArchiveParameters(Session(), kSimSlave, Channel(2, "Давление"), nullptr));
    // This is the write request for channel 2's block (31 registers from 0x0180). Counting it
    // tells how often that block was written.
    const std::string writeChannel2 = "rx 10 10 01 80 00 1f";
    ASSERT_EQ(LogCount(writeChannel2), 1u);

    const auto first = ReadIndividualArchiveParameters(Session(), kSimSlave, 2, nullptr);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name, "Канал 3");  // built-in pattern: no language is selected here
    EXPECT_EQ(LogCount(writeChannel2), 2u) << "the new name went to the device";
    // Apart from the name, the record must read back exactly as it was written.
    auto expected = Channel(2, "Канал 3");
    EXPECT_EQ(*first, expected);
    const auto dump = Sim().State();
    ASSERT_TRUE(dump);
    // These are the block's words as the device now holds them. Word 1 shows that the new name was
    // stored on the device, not only returned to the caller.
    const auto words = dump->Registers(ChannelBlock(2)->first, kChannelBlockWords);
    ASSERT_EQ(words.size(), kChannelBlockWords);
    EXPECT_EQ(words[1], 0xCAE0) << "\"Ка\" in code page 1251";

    // Reading the replacement again must not write it again.
    const auto second = ReadIndividualArchiveParameters(Session(), kSimSlave, 2, nullptr);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->name, "Канал 3");
    EXPECT_EQ(LogCount(writeChannel2), 2u);
}

TEST_F(SessionRegisters, ChannelNumbersOutsideTheTableMakeNoExchange) {
    Start();
    const auto requests = LogCount("rx ");
    // Channels are numbered 0 to 63, so 64 is refused before any request goes out.
    EXPECT_FALSE(ReadIndividualArchiveParameters(Session(), kSimSlave, 64, nullptr));
    auto neverRead = Channel(0, "x");
    // A record carrying kChannelNotRead as its number is refused in the same way.
    neverRead.channelNumber = kChannelNotRead;
    EXPECT_FALSE(WriteIndividualArchiveParameters(Session(), kSimSlave, neverRead, nullptr));
    // An unchanged count of request lines means that neither call reached the device.
    EXPECT_EQ(LogCount("rx "), requests);
}

// A firmware version passed to the simulator, and whether that version has the archive text block.
struct FirmwareCase {
    const char* firmware;
    bool texts;
};

class SessionFirmware : public test::SessionOnSim,
                        public ::testing::WithParamInterface<FirmwareCase> {};

TEST_P(SessionFirmware, TheArchiveTextsFollowTheFirmwareVersion) {
    Start({"--firmware", GetParam().firmware});
    SGlobalArchiveParameters p;
    p.timeHeader = "Time";
    p.noDataText = "none";
    ASSERT_TRUE(WriteGlobalArchiveParameters(Session(), kSimSlave, p, nullptr));
    // The text block is 62 registers (0x3e) from 0x4100. It is written once on versions that have
    // it and never on versions that do not.
    EXPECT_EQ(LogCount("rx 10 10 41 00 00 3e") == 1, GetParam().texts);
    const auto back = ReadGlobalArchiveParameters(Session(), kSimSlave, nullptr);
    ASSERT_TRUE(back);
    // On 1.44 the absence of the texts does not count as a failure.
    EXPECT_FALSE(Session().LastOperationFailed());
    EXPECT_EQ(LogCount("rx 10 03 41 00 00 3e") == 1, GetParam().texts);
    // Without the block, the texts read back empty instead of keeping what was written.
    EXPECT_EQ(back->timeHeader, GetParam().texts ? "Time" : "");
    EXPECT_EQ(back->noDataText, GetParam().texts ? "none" : "");
}

// In this table, 1.44 is without the texts and 1.45 has them. "2" checks that a version string
// with a single number is also recognised as having them.
INSTANTIATE_TEST_SUITE_P(Versions, SessionFirmware,
                         ::testing::Values(FirmwareCase{"1.44", false}, FirmwareCase{"1.45", true},
                                           FirmwareCase{"2", true}));

}  // namespace
}  // namespace trv
