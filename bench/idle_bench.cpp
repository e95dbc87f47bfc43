/*
 * Measures the CPU time spent over a stretch in which nothing should happen, in two ways, each
 * printed as one line by Print. The first is this process holding a connected CModBusHelper
 * session while its main thread sleeps. The second is the spawned program facing a simulator that
 * drops every answer, measured from the first drop the simulator logs. RunIdleBench returns 1 when
 * either measurement could not be made.
 */
#include "bench/idle_bench.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "bench/program_timing.h"
#include "link/comm_types.h"
#include "link/modbus_helper.h"
#include "protocol/session_operations.h"
#include "tests/fixture/sim_process.h"

namespace trv::bench {
namespace {

using Clock = std::chrono::steady_clock;
using test::SimProcess;

constexpr std::uint8_t kSlave = 16;
constexpr std::uint32_t kSpeed = 115200;

// RUSAGE_SELF counts every thread of this process, so work done off the sleeping main thread still
// shows.
double OwnCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Microseconds are summed before dividing, so a sum above one million still adds up correctly.
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void Print(const char* way, double cpuSeconds, double wallSeconds) {
    // Example: 2 ms of CPU over 4 s of wall time prints cpu_ms_per_s=0.500.
    std::printf("idle way=%s seconds=%.2f cpu_ms=%.2f cpu_ms_per_s=%.3f\n", way, wallSeconds, cpuSeconds * 1e3,
                cpuSeconds * 1e3 / wallSeconds);
}

// A session that has talked to the device and then has nothing to do.
bool IdleSession(double seconds) {
    SimProcess sim({.args = {"--speed", std::to_string(kSpeed)}});
    CModBusHelper session;
    // Any failed step, including the first exchange with the device, ends the run with no line and
    // returns false.
    if (!sim.Running() || !session.ChangePort(sim.TerminalPath()) ||
        !session.SetSettings(DefaultLineSettings(kSpeed), true) ||
        !ReadNetParameters(session, kSlave, nullptr))
        return false;
    // Taken after the setup, so opening the port and the first exchange are not counted.
    const double cpuBefore = OwnCpuSeconds();
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    Print("connected-session", OwnCpuSeconds() - cpuBefore,
          std::chrono::duration<double>(Clock::now() - start).count());
    return true;
}

// The program connected and waiting for answers that never come (each lost answer costs it a
// read time-out of 1.25 s, three attempts for the first listing request). Measured from the first
// request the device saw, so that the start-up does not count.
bool ProgramWaitingForSilentDevice(double seconds) {
    SimProcess sim({.args = {"--speed", std::to_string(kSpeed), "--faults", "drop=1"}});
    if (!sim.Running()) return false;
    const std::filesystem::path home = sim.WorkDir();
    double cpu = -1, wall = 0;
    const SProgramTiming run = RunProgramTimed(
        {"-a", "synch", "-p", sim.TerminalPath(), "-b", std::to_string(kSpeed), "-f", (home / "local").string()},
        (home / "config").string(), [&](pid_t pid) {
            // Returning here leaves cpu at -1, which makes the function return false.
            if (!sim.WaitForLog("fault drop", 1, std::chrono::milliseconds(10000))) return;
            const double before = ProcessCpuSeconds(pid);
            const auto start = Clock::now();
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
            cpu = ProcessCpuSeconds(pid) - before;
            wall = std::chrono::duration<double>(Clock::now() - start).count();
        });
    // Any exit status of the program is accepted; only a failed start or an abnormal exit counts
    // as a failure.
    if (cpu < 0 || run.status < 0) return false;
    Print("program-waiting-for-answers", cpu, wall);
    return true;
}

}  // namespace

int RunIdleBench(double seconds) {
    const bool session = IdleSession(seconds);
    // This measurement is capped at 3 seconds whatever the requested duration.
    const bool program = ProgramWaitingForSilentDevice(std::min(seconds, 3.0));
    if (!session || !program) {
        std::fprintf(stderr, "an idle measurement could not be made\n");
        return 1;
    }
    return 0;
}

}  // namespace trv::bench
