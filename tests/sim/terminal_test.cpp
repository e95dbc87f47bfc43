// The line: a pseudo-terminal that survives the client closing it, a real port given by path,
// answers paced to the line speed, and a command line that is refused.

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/sim/sim_test_support.h"

namespace trv::test {
namespace {

TEST(SimTerminal, KeepsServingWhenTheClientClosesAndReopensTheTerminal) {
    SimProcess sim;
    ASSERT_TRUE(sim.Running()) << sim.Error();
    for (int round = 0; round < 3; ++round) {
        MiniMaster master(sim.TerminalPath());
        ASSERT_TRUE(master.Ok());
        EXPECT_EQ(master.Read(kSlave, 0x0040, 1).values, std::vector<std::uint16_t>{5}) << round;
    }
    EXPECT_EQ(sim.Stop(), 0);
}

TEST(SimTerminal, ServesARealPortGivenByItsPath) {
    // A pseudo-terminal made here stands for the port; the test keeps its other side.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    char name[128];
    ASSERT_EQ(::ptsname_r(master, name, sizeof name), 0);
    termios tio{};
    ASSERT_EQ(::tcgetattr(master, &tio), 0);
    ::cfmakeraw(&tio);
    ::tcsetattr(master, TCSANOW, &tio);
    MiniMaster line(master);

    SimProcess sim({.args = {"--port", name}});
    ASSERT_TRUE(sim.Running()) << sim.Error();
    EXPECT_EQ(sim.TerminalPath(), name);
    EXPECT_EQ(line.Read(kSlave, 0x0040, 1).values, std::vector<std::uint16_t>{5});
    EXPECT_EQ(sim.Stop(), 0);
}

TEST(SimTerminal, PacedAnswersTakeTheLineTimeOfRequestAndAnswer) {
    RunningSim s({.args = {"--pace", "--speed", "1200"}});
    ASSERT_TRUE(s.sim.Running()) << s.sim.Error();
    // 8 + 31 bytes of 10 bits at 1200 bit/s: 325 ms, and the device's response delay.
    ASSERT_TRUE(s.master.Send(Frame({kSlave, 0x03, 0x00, 0x40, 0x00, 0x0D})));
    EXPECT_TRUE(s.master.Quiet(milliseconds(250)));
    EXPECT_EQ(s.master.ReadAnswer(milliseconds(10000)).size(), 31u);
}

TEST(SimTerminal, RefusesABadCommandLineOrAMissingCard) {
    const std::vector<std::vector<std::string>> bad = {
        {"--speed", "1234"}, {"--address", "0"}, {"--faults", "drop=2"}, {"--faults", "sparks=1"},
        {"--firmware", "one"}, {"--clock", "2026-02-30 00:00:00"}, {"--no-such-option"},
    };
    for (const auto& args : bad) {
        SimProcess sim({.args = args, .timeout = milliseconds(15000)});
        EXPECT_FALSE(sim.Running()) << args[0];
    }
    SimProcess missing({.card = "/nonexistent/card"});
    EXPECT_FALSE(missing.Running());
}

}  // namespace
}  // namespace trv::test
