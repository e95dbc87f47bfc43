// Faults injected on purpose: each kind as a test peer of the tool needs it, and the same faults for
// the same seed.

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "sim/faults.h"
#include "tests/sim/sim_test_support.h"

namespace trv::test {
namespace {

// Reads one register at 0x0040; the answer the tests expect carries the value 5.
const Bytes kReadRequest = {kSlave, 0x03, 0x00, 0x40, 0x00, 0x01};
const Bytes kReadAnswer = Answer({kSlave, 0x03, 0x02, 0x00, 0x05});

TEST(SimFaults, DropLosesTheAnswerButCarriesOutTheRequest) {
    RunningSim s({.args = {"--faults", "drop=1"}});
    ASSERT_TRUE(s.sim.Running()) << s.sim.Error();
    ASSERT_TRUE(s.master.Send(Frame({kSlave, 0x10, 0x00, 0x02, 0x00, 0x01, 0x02, 0x00, 0x07})));
    ASSERT_TRUE(s.sim.WaitForLog("fault drop"));
    // drop=1 loses every answer, so the master hears nothing, yet the state shows the write
    // applied and no answer sent.
    EXPECT_TRUE(s.master.Quiet(milliseconds(300)));
    const auto state = s.sim.State();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->Register(0x0002), 7);
    EXPECT_EQ(state->answers, 0u);
}

TEST(SimFaults, CrcStrayAndLateChangeTheAnswerAsAsked) {
    {
        RunningSim s({.args = {"--faults", "crc=1"}});
        ASSERT_TRUE(s.sim.Running()) << s.sim.Error();
        Bytes answer = s.master.Transact(kReadRequest);
        ASSERT_EQ(answer.size(), kReadAnswer.size());
        // crc=1 keeps the length and every byte but the last two, and changes at least one of
        // those two.
        EXPECT_TRUE(std::equal(answer.begin(), answer.end() - 2, kReadAnswer.begin()));
        EXPECT_NE(answer, kReadAnswer);
    }
    {
        RunningSim s({.args = {"--faults", "stray=1"}});
        ASSERT_TRUE(s.sim.Running()) << s.sim.Error();
        ASSERT_TRUE(s.master.Send(Frame(kReadRequest)));
        // stray=1 puts one extra byte, not the slave address, in front of the answer, so the
        // master has to read one byte more.
        const Bytes answer = s.master.ReadExactly(kReadAnswer.size() + 1, milliseconds(5000));
        ASSERT_EQ(answer.size(), kReadAnswer.size() + 1);
        EXPECT_NE(answer[0], kSlave);
        EXPECT_EQ(Bytes(answer.begin() + 1, answer.end()), kReadAnswer);
    }
    {
        // late-ms=1500 holds the answer back 1.5 s, longer than the half-second of quiet checked
        // below.
        RunningSim s({.args = {"--faults", "late=1,late-ms=1500"}});
        ASSERT_TRUE(s.sim.Running()) << s.sim.Error();
        ASSERT_TRUE(s.master.Send(Frame(kReadRequest)));
        ASSERT_TRUE(s.sim.WaitForLog("fault late"));
        // Past a time-out of half a second the answer has not come, and yet it comes.
        EXPECT_TRUE(s.master.Quiet(milliseconds(500)));
        EXPECT_EQ(s.master.ReadAnswer(milliseconds(10000)), kReadAnswer);
    }
}

TEST(SimFaults, BusyAnswersTheNextCardRequestsWithException8) {
    RunningSim s({.args = {"--faults", "busy=2"}});
    ASSERT_TRUE(s.sim.Running()) << s.sim.Error();
    // 0xC7 is function 0x47 with its exception bit set, carrying exception 8.
    const Bytes busy = Answer({kSlave, 0xC7, 0x08});
    EXPECT_EQ(s.master.Transact({kSlave, 0x47, 0x06, 0x00}), busy);
    EXPECT_EQ(s.master.Read(kSlave, 0x0040, 1).exception, 0);  // registers are not card requests
    EXPECT_EQ(s.master.Transact({kSlave, 0x47, 0x06, 0x00}), busy);
    int e = 0;
    // busy=2 covers the next two card requests only; the register read between them does not use
    // one up, and the third card request succeeds.
    EXPECT_TRUE(s.master.Card(kSlave, 6, {}, &e));
}

TEST(SimFaults, IgnoredWritesAreAcknowledgedAndChangeNothing) {
    RunningSim s({.args = {"--faults", "ignore-writes=archive+channel"}});
    ASSERT_TRUE(s.sim.Running()) << s.sim.Error();
    // The first two registers are expected in the blocks named in the fault, and the response
    // delay outside them.
    const std::uint16_t polling = 0x0040 + 6, channelDecimals = 0x0100 + 21, responseDelay = 0x0002;
    const std::uint16_t pollingBefore = s.master.Read(kSlave, polling, 1).values.at(0);
    const std::uint16_t decimalsBefore = s.master.Read(kSlave, channelDecimals, 1).values.at(0);
    // Writes to the ignored blocks still answer exception 0; only reading back shows that nothing
    // changed.
    EXPECT_EQ(s.master.Write(kSlave, polling, {static_cast<std::uint16_t>(pollingBefore + 1)}), 0);
    EXPECT_EQ(s.master.Write(kSlave, channelDecimals, {static_cast<std::uint16_t>(decimalsBefore + 1)}), 0);
    EXPECT_EQ(s.master.Write(kSlave, responseDelay, {9}), 0);
    EXPECT_EQ(s.master.Read(kSlave, polling, 1).values.at(0), pollingBefore);
    EXPECT_EQ(s.master.Read(kSlave, channelDecimals, 1).values.at(0), decimalsBefore);
    EXPECT_EQ(s.master.Read(kSlave, responseDelay, 1).values.at(0), 9) << "a block not named still takes writes";
}

TEST(SimFaults, UnknownBlockNamesAreRefused) {
    // Refused: an empty list, a block that takes no writes, a trailing separator and a misspelled
    // name; each message names the option.
    for (const char* faults : {"ignore-writes=", "ignore-writes=live", "ignore-writes=net+", "ignore-writes=al"}) {
        std::string why;
        EXPECT_FALSE(sim::ParseFaultSpec(faults, why)) << faults;
        EXPECT_NE(why.find("ignore-writes"), std::string::npos) << why;
    }
    std::string why;
    const auto all = sim::ParseFaultSpec("ignore-writes=all", why);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->ignoreWrites.count(sim::BlockKind::Schedule), 1u);
    EXPECT_EQ(all->ignoreWrites.count(sim::BlockKind::Live), 0u) << "read-only blocks take no writes anyway";
}

TEST(SimFaults, SameSeedSameFaults) {
    // Starts a fresh simulator that drops about half of its answers and records 24 outcomes, '+'
    // for answered and '-' for dropped.
    const auto pattern = [](const std::string& seed) {
        RunningSim s({.args = {"--faults", "drop=0.5,seed=" + seed}});
        EXPECT_TRUE(s.sim.Running()) << s.sim.Error();
        std::string answered;
        for (int i = 0; i < 24; ++i) {
            // Each request is answered or dropped; the log tells which without waiting for a time-out:
            // its request line is followed by a "tx" or a "fault drop" line.
            const std::size_t before = s.sim.LogLines().size();
            s.master.Send(Frame(kReadRequest));
            // Waiting for two more log lines of any content, the request line and its outcome
            // line, spares waiting out a time-out for each dropped answer.
            EXPECT_TRUE(s.sim.WaitForLog("", before + 2));
            const auto lines = s.sim.LogLines();
            const bool dropped = lines.back().find("fault drop") != std::string::npos;
            answered += dropped ? '-' : '+';
            if (!dropped) {
                // Reading the answer keeps it from mixing into the reply to the next request.
                EXPECT_EQ(s.master.ReadAnswer(), kReadAnswer);
            }
        }
        return answered;
    };
    const std::string first = pattern("7");
    // The same seed repeats the pattern, both outcomes appear so the pattern is not trivial, and
    // another seed gives another pattern.
    EXPECT_EQ(pattern("7"), first);
    EXPECT_NE(first.find('+'), std::string::npos);
    EXPECT_NE(first.find('-'), std::string::npos);
    EXPECT_NE(pattern("8"), first);
}

// readlink writes no closing zero, so the returned length bounds the string; an error or empty
// target gives an empty string, and a longer target is cut at 256 bytes.
std::string LinkTarget(const std::string& link) {
    char target[256];
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

TEST(SimFaults, HangupClosesTheTerminalAndAFreshOneAppearsAtTheLink) {
    // hangup-after=2 closes the terminal after two requests, reappear=200 brings up a fresh one,
    // and link puts a symlink to the current terminal.
    SimProcess sim({.args = {"--faults", "hangup-after=2,reappear=200"}, .link = true});
    ASSERT_TRUE(sim.Running()) << sim.Error();
    const std::string link = sim.LinkPath();
    EXPECT_EQ(LinkTarget(link), sim.TerminalPath());
    {
        MiniMaster master(link);
        ASSERT_TRUE(master.Ok());
        EXPECT_EQ(master.Read(kSlave, 0x0040, 1).exception, 0);
        EXPECT_EQ(master.Read(kSlave, 0x0040, 1).exception, 0);
        ASSERT_TRUE(sim.WaitForEvent("hangup", milliseconds(10000)));
        // The unplugged adapter: the open terminal reports the hang-up.
        pollfd p{master.Fd(), POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 5000), 1);
        EXPECT_NE(p.revents & (POLLHUP | POLLERR), 0);
    }
    // The first master's descriptor was closed at the end of the block above, before the fresh
    // terminal is awaited and opened through the same link.
    const auto fresh = sim.WaitForNewTerminal(milliseconds(10000));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(LinkTarget(link), *fresh);
    MiniMaster again(link);
    ASSERT_TRUE(again.Ok());
    EXPECT_EQ(again.Read(kSlave, 0x0040, 1).exception, 0);
    EXPECT_EQ(again.Read(kSlave, 0x0040, 1).exception, 0);  // the hang-up came only once
    EXPECT_EQ(sim.Stop(), 0);
    struct stat st {};
    EXPECT_NE(::lstat(link.c_str(), &st), 0);  // the link goes with the simulator
}

}  // namespace
}  // namespace trv::test
