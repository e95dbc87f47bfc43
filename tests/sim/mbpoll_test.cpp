// An independent check: mbpoll, a third-party Modbus master built on libmodbus, reads and writes
// holding registers of the simulator over its terminal (it sends no padding byte).

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/sim/sim_test_support.h"

extern char** environ;

namespace trv::test {
namespace {

const char* kMbpoll = "/usr/bin/mbpoll";

struct MbpollRun {
    int status = -1;
    std::string output;
};

// Runs mbpoll to its end and gathers what it prints.
MbpollRun Mbpoll(std::vector<std::string> args) {
    args.insert(args.begin(), {kMbpoll, "-m", "rtu", "-a", "16", "-b", "9600", "-P", "none", "-0", "-1", "-o", "5"});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    MbpollRun run;
    if (::pipe2(out, O_CLOEXEC) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, kMbpoll, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc == 0) {
        char buffer[1024];
        pollfd p{out[0], POLLIN, 0};
        while (::poll(&p, 1, 30000) > 0) {
            const ssize_t n = ::read(out[0], buffer, sizeof buffer);
            if (n <= 0) break;
            run.output.append(buffer, static_cast<std::size_t>(n));
        }
        int status = 0;
        ::kill(pid, SIGTERM);  // it has ended by now unless it hung
        ::waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ::close(out[0]);
    return run;
}

TEST(SimWithMbpoll, ReadsAndWritesHoldingRegisters) {
    if (::access(kMbpoll, X_OK) != 0) GTEST_SKIP() << "mbpoll is not installed (scripts/setup-debian.sh installs it)";
    SimProcess sim;
    ASSERT_TRUE(sim.Running()) << sim.Error();

    const MbpollRun readAll = Mbpoll({"-r", "64", "-c", "13", "-t", "4", sim.TerminalPath()});
    EXPECT_EQ(readAll.status, 0) << readAll.output;
    for (const char* line : {"[64]: \t5", "[67]: \t16", "[70]: \t1000", "[73]: \t65524 (-12)", "[74]: \t30"})
        EXPECT_NE(readAll.output.find(line), std::string::npos) << line << "\n" << readAll.output;

    // Two values: mbpoll writes them with function 0x10.
    const MbpollRun write = Mbpoll({"-r", "70", "-t", "4", sim.TerminalPath(), "1500", "20"});
    EXPECT_EQ(write.status, 0) << write.output;
    ASSERT_TRUE(sim.WaitForLog("rx 10 10 00 46 00 02"));

    const MbpollRun back = Mbpoll({"-r", "70", "-c", "2", "-t", "4", sim.TerminalPath()});
    EXPECT_NE(back.output.find("[70]: \t1500"), std::string::npos) << back.output;
    EXPECT_NE(back.output.find("[71]: \t20"), std::string::npos) << back.output;
    const auto state = sim.State();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->Registers(0x0046, 2), (std::vector<std::uint16_t>{1500, 20}));

    // A 32-bit float through mbpoll's own decoding: the maximum of current input 1.
    const MbpollRun fl = Mbpoll({"-r", std::to_string(0x1104), "-c", "1", "-t", "4:float", "-B", sim.TerminalPath()});
    EXPECT_NE(fl.output.find("100"), std::string::npos) << fl.output;
}

}  // namespace
}  // namespace trv::test
