// The register image: writes change what later reads return, the key is taken in as the device
// reads it, the clock runs from the time written, the live values show every state and kind.

#include <gtest/gtest.h>

#include <set>

#include "tests/sim/sim_test_support.h"

namespace trv::test {
namespace {

TEST(SimRegisters, WritesChangeWhatLaterReadsAndTheStateDumpShow) {
    struct Case {
        const char* what;
        std::uint16_t first;
        std::vector<std::uint16_t> values;
    };
    // Channel n's block starts at 0x0100 + 64 * (n - 1). So channel 6's entry starts at 0x0241 and
    // channel 64's entry at 0x10DE. The cases do not overlap, so the final state dump must still
    // show every one of them.
    const std::vector<Case> cases = {
        {"response delay", 0x0002, {25}},
        {"common parameters, middle part", 0x0045, {3, 500, 60}},
        {"channel 6 name (code page 1251)", 0x0100 + 64 * 5 + 1, {0xCAE0, 0xEDE0, 0xEB20, 0x3600}},
        {"channel 64 index", 0x0100 + 64 * 63 + 30, {7}},
        {"current input 4 maximum", 0x1100 + 18 + 4, {0x4348, 0x0000}},
        {"schedule, scheduled with range 2 off", 0x4000, {1, 1, 0, 0, 0, 0, 0, 5, 0}},
        {"texts", 0x4100, {0x4142, 0x4300}},
    };
    RunningSim s;
    ASSERT_TRUE(s.sim.Running()) << s.sim.Error();
    for (const Case& c : cases) {
        ASSERT_EQ(s.master.Write(kSlave, c.first, c.values), 0) << c.what;
        const RegisterResult r = s.master.Read(kSlave, c.first, static_cast<std::uint16_t>(c.values.size()));
        EXPECT_EQ(r.exception, 0) << c.what;
        EXPECT_EQ(r.values, c.values) << c.what;
    }
    const auto state = s.sim.State();
    ASSERT_TRUE(state);
    // Checks the simulator's own dump of its registers, independently of the Modbus answers.
    for (const Case& c : cases) EXPECT_EQ(state->Registers(c.first, c.values.size()), c.values) << c.what;
}

TEST(SimRegisters, TakesTheSignatureKeyWithItsBytePairsExchanged) {
    RunningSim s;
    ASSERT_TRUE(s.sim.Running()) << s.sim.Error();
    // Each register is taken with its two bytes exchanged: 0x0201 becomes the key bytes 1, 2, and
    // so on up to 0x100F becoming 15, 16.
    ASSERT_EQ(s.master.Write(kSlave, 0x00C0, {0x0201, 0x0403, 0x0605, 0x0807, 0x0A09, 0x0C0B, 0x0E0D, 0x100F}), 0);
    const auto state = s.sim.State();
    ASSERT_TRUE(state);
    const std::array<std::uint8_t, 16> expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    EXPECT_EQ(state->key, expected);
}

TEST(SimRegisters, ClockRunsFromTheTimeWritten) {
    RunningSim s;
    ASSERT_TRUE(s.sim.Running()) << s.sim.Error();
    // 2024-03-05 07:08:09, as the tool sends it.
    ASSERT_EQ(s.master.Write(kSlave, 0x0080, {9, 8, 7, 5, 3, 2024}), 0);
    const RegisterResult first = s.master.Read(kSlave, 0x0080, 6);
    ASSERT_EQ(first.exception, 0);
    EXPECT_EQ(std::vector<std::uint16_t>(first.values.begin() + 1, first.values.end()),
              (std::vector<std::uint16_t>{8, 7, 5, 3, 2024}));
    // Seconds may tick between the write and the read, so only a range is checked.
    EXPECT_GE(first.values[0], 9);
    EXPECT_LE(first.values[0], 20);  // a loaded machine may take a few seconds
    // It runs: the adjustment keeps the device busy for a second before it answers.
    ASSERT_EQ(s.master.Read(kSlave, 0x3010, 5).exception, 0);
    const RegisterResult later = s.master.Read(kSlave, 0x0080, 6);
    ASSERT_EQ(later.exception, 0);
    // The seconds start at no more than 20, so a few more seconds cannot wrap past 59 and make
    // this comparison fail.
    EXPECT_GT(later.values[0], first.values[0]);
}

TEST(SimRegisters, HeldClockReadsExactlyTheTimeItWasSetTo) {
    // A held clock does not run, so exact values can be compared. 0x0085, the sixth register of
    // the block, is the year.
    RunningSim s({.args = {"--clock", "2026-12-12 18:11:32", "--hold-clock"}});
    ASSERT_TRUE(s.sim.Running()) << s.sim.Error();
    EXPECT_EQ(s.master.Read(kSlave, 0x0080, 6).values, (std::vector<std::uint16_t>{32, 11, 18, 12, 12, 2026}));
    ASSERT_EQ(s.master.Write(kSlave, 0x0085, {2031}), 0);
    EXPECT_EQ(s.master.Read(kSlave, 0x0080, 6).values, (std::vector<std::uint16_t>{32, 11, 18, 12, 12, 2031}));
}

TEST(SimRegisters, LiveValuesShowEveryStateAndEveryValueKind) {
    RunningSim s;
    ASSERT_TRUE(s.sim.Running()) << s.sim.Error();
    // The tool reads them in two parts, channels 0-39 and 40-63.
    RegisterResult r = s.master.Read(kSlave, 0x2000, 120);
    const RegisterResult rest = s.master.Read(kSlave, 0x2078, 72);
    ASSERT_EQ(r.exception, 0);
    ASSERT_EQ(rest.exception, 0);
    r.values.insert(r.values.end(), rest.values.begin(), rest.values.end());
    std::set<int> states, kinds;
    for (std::size_t c = 0; c < 64; ++c) {
        // The low 4 bits are the state. In state 0, bits 4 to 7 give the value kind; in state 5,
        // the high byte must not exceed 15.
        const int state = r.values[3 * c] & 0x0F;
        states.insert(state);
        if (state == 0) kinds.insert((r.values[3 * c] >> 4) & 0x0F);
        if (state == 5) {
            EXPECT_LE(r.values[3 * c] >> 8, 15);
        }
    }
    EXPECT_EQ(states, (std::set<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(kinds, (std::set<int>{0, 1, 2, 3, 4}));
}

TEST(SimRegisters, ChannelNotInUseIsOffInTheLiveValues) {
    RunningSim s;
    ASSERT_TRUE(s.sim.Running()) << s.sim.Error();
    ASSERT_EQ(s.master.Read(kSlave, 0x2000, 3).values.at(0) & 0x0F, 0);
    ASSERT_EQ(s.master.Write(kSlave, 0x0100, {0x0001}), 0);  // channel 1: archived, not in use
    // Writing 0x0001 to channel 1's first register moves its state bits from 0 to 1.
    EXPECT_EQ(s.master.Read(kSlave, 0x2000, 3).values.at(0) & 0x0F, 1);
}

TEST(SimRegisters, AdjustmentAnswersWithItsResult) {
    RunningSim s;
    ASSERT_TRUE(s.sim.Running()) << s.sim.Error();
    const RegisterResult r = s.master.Read(kSlave, 0x3010, 5);
    ASSERT_EQ(r.exception, 0);
    // The low byte of the first register is 0, and registers 3 and 4, read as one 32-bit value
    // with the high word first, must not be 0.
    EXPECT_EQ(r.values[0] & 0xFF, 0);
    EXPECT_NE((static_cast<std::uint32_t>(r.values[3]) << 16) | r.values[4], 0u);
}

TEST(SimRegisters, NewSlaveAddressTakesEffectAfterTheAnswer) {
    RunningSim s;
    ASSERT_TRUE(s.sim.Running()) << s.sim.Error();
    EXPECT_EQ(s.master.Write(kSlave, 0x0001, {20}), 0);  // answered from address 16
    // After the answer, the old address no longer reaches the device.
    ASSERT_TRUE(s.master.Send(Frame({kSlave, 0x11})));
    ASSERT_TRUE(s.sim.WaitForLog("ignored other-address"));
    // Register 1 of the block at 0x0000 now holds the new address, 20.
    EXPECT_EQ(s.master.Read(20, 0x0000, 3).values, (std::vector<std::uint16_t>{3, 20, 1}));
    const auto state = s.sim.State();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->address, 20);
}

TEST(SimRegisters, StateBlockShowsPowerOnSignatureAndFlags) {
    RunningSim s;
    ASSERT_TRUE(s.sim.Running()) << s.sim.Error();
    // Register 0 and register 18 hold flag words, and registers 2 to 17 hold a signature that must
    // not be all zero.
    const RegisterResult r = s.master.Read(kSlave, 0x20C0, 19);
    ASSERT_EQ(r.exception, 0);
    EXPECT_EQ(r.values[0], 0x0002);
    EXPECT_NE(std::vector<std::uint16_t>(r.values.begin() + 2, r.values.begin() + 18), std::vector<std::uint16_t>(16, 0));
    EXPECT_EQ(r.values[18], 0x0004);  // no archive writer: the archiving switch is off
}

}  // namespace
}  // namespace trv::test
