// The simulator runs for hours in the demo and in long tests: its memory must not grow with the
// number of requests it serves.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>

#include "tests/sim/sim_test_support.h"

namespace trv::test {
namespace {

// Takes the number on the VmRSS line of /proc/<pid>/status, which is in kB; stol skips the spaces
// and stops at the unit, and a missing line or unreadable file gives -1.
[[maybe_unused]] long ResidentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// Each round sends six requests of different kinds, one of them malformed. Entry 20 and f10 exist
// because LOGS holds 50 files. An ASSERT failure returns from Serve only.
[[maybe_unused]] void Serve(RunningSim& s, int rounds) {
    for (int i = 0; i < rounds; ++i) {
        ASSERT_EQ(s.master.Read(kSlave, 0x2000, 120).exception, 0);
        ASSERT_TRUE(s.master.Card(kSlave, 1, CardPath("\\LOGS\\*.*")));
        ASSERT_TRUE(s.master.Card(kSlave, 2, {0, 20}));
        ASSERT_TRUE(s.master.Card(kSlave, 3, {0, 0, 0, 0, '\\', 'L', 'O', 'G', 'S', '\\', 'f', '1', '0', 0}));
        ASSERT_EQ(s.master.Write(kSlave, 0x0100 + 1, {0x4142, 0x4300}), 0);
        s.master.Transact({kSlave, 0x47, 0x04, 0x00}, true);  // malformed: exception 3
    }
}

TEST(SimEndurance, MemoryStaysFlatAcrossThousandsOfRequests) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer keeps freed memory in quarantine; the leak check covers this build";
#else
    RunningSim s;
    ASSERT_TRUE(s.sim.Running()) << s.sim.Error();
    const std::string logs = s.sim.CardDir() + "/LOGS";
    ASSERT_EQ(::mkdir(logs.c_str(), 0755), 0);
    // Fifty files of 300 bytes, each filled with one letter.
    for (int i = 0; i < 50; ++i) std::ofstream(logs + "/f" + std::to_string(i)) << std::string(300, 'a' + i % 26);
    Serve(s, 200);  // the allocator settles
    const long before = ResidentKiB(s.sim.Pid());
    Serve(s, 1500);
    const long after = ResidentKiB(s.sim.Pid());
    ASSERT_GT(before, 0);
    // The 9000 requests of the second pass may add less than 1 MiB of resident memory.
    EXPECT_LT(after - before, 1024) << before << " KiB before, " << after << " KiB after";
#endif
}

}  // namespace
}  // namespace trv::test
