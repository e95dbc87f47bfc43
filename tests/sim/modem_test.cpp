// The dial-up modem in front of the device: AT commands in words without echo, CONNECT into data
// mode, "+++" back to command mode.

#include <gtest/gtest.h>

#include "tests/sim/sim_test_support.h"

namespace trv::test {
namespace {

TEST(SimModem, DialsPassesFramesInDataModeAndEscapesBack) {
    RunningSim s({.args = {"--modem"}});
    ASSERT_TRUE(s.sim.Running()) << s.sim.Error();
    const auto command = [&](const std::string& text) {
        s.master.Send(text);
        return s.master.ReadModemAnswer();
    };
    EXPECT_EQ(command("AT+IPR=9600\r"), "\r\nOK\r\n");
    EXPECT_EQ(command("ATH\r"), "\r\nOK\r\n");
    EXPECT_EQ(command("AT+IPR=1234567\r"), "\r\nERROR\r\n");
    EXPECT_EQ(command("ATX9\r"), "\r\nERROR\r\n");

    // In command mode a Modbus request is line noise for the modem: no answer, and the device
    // never sees it.
    ASSERT_TRUE(s.master.Send(Frame({kSlave, 0x03, 0x00, 0x40, 0x00, 0x01})));
    EXPECT_TRUE(s.master.Quiet(milliseconds(300)));
    EXPECT_FALSE(s.sim.WaitForLog("rx", 1, milliseconds(0)));

    EXPECT_EQ(command("ATD5551234\r"), "\r\nCONNECT 9600\r\n");
    EXPECT_EQ(s.master.Read(kSlave, 0x0040, 1).values, std::vector<std::uint16_t>{5});
    auto state = s.sim.State();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->modem, "data");

    EXPECT_EQ(command("+++"), "\r\nOK\r\n");
    ASSERT_TRUE(s.master.Send(Frame({kSlave, 0x03, 0x00, 0x40, 0x00, 0x01})));
    EXPECT_TRUE(s.master.Quiet(milliseconds(300)));
    state = s.sim.State();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->modem, "command");
    EXPECT_EQ(state->requests, 1u);

    // Dialling again reconnects, and the escape in command mode is harmless.
    EXPECT_EQ(command("+++"), "\r\nOK\r\n");
    EXPECT_EQ(command("atd1\r"), "\r\nCONNECT 9600\r\n");
    EXPECT_EQ(s.master.Read(kSlave, 0x0040, 1).exception, 0);
}

TEST(SimModem, ConnectsAtTheLineSpeed) {
    RunningSim s({.args = {"--modem", "--speed", "19200"}});
    ASSERT_TRUE(s.sim.Running()) << s.sim.Error();
    s.master.Send(std::string("ATD0123\r"));
    EXPECT_EQ(s.master.ReadModemAnswer(), "\r\nCONNECT 19200\r\n");
}

// The far end going away: NO CARRIER in the middle of the call, the line stays open, the modem is
// back in command mode, and no dial reaches the device again.
TEST(SimModem, LostCarrierEndsTheCallAndEveryLaterDial) {
    RunningSim s({.args = {"--modem", "--faults", "carrier-lost-after=1"}});
    ASSERT_TRUE(s.sim.Running()) << s.sim.Error();
    s.master.Send(std::string("ATD1\r"));
    ASSERT_EQ(s.master.ReadModemAnswer(), "\r\nCONNECT 9600\r\n");
    ASSERT_TRUE(s.master.Send(Frame({kSlave, 0x03, 0x00, 0x40, 0x00, 0x01})));
    EXPECT_EQ(s.master.ReadAnswer(milliseconds(5000)), Answer({kSlave, 0x03, 0x02, 0x00, 0x05}));
    EXPECT_EQ(s.master.ReadModemAnswer(), "\r\nNO CARRIER\r\n");
    const auto state = s.sim.State();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->modem, "command");
    s.master.Send(std::string("ATD1\r"));
    EXPECT_EQ(s.master.ReadModemAnswer(), "\r\nNO CARRIER\r\n");
}

}  // namespace
}  // namespace trv::test
