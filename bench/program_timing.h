#pragma once
// Runs the trv340 program as a user would (its own settings folder, output discarded) and measures
// its wall-clock and CPU time.

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace trv::bench {

struct SProgramTiming {
    int status = -1;           // exit status; -1 when it could not start or did not exit normally
    double wallSeconds = 0;    // from the start to the exit
    double cpuSeconds = 0;     // user + system time of the whole process
};

// whileRunning, when given, is called with the process id after the start and before the wait.
SProgramTiming RunProgramTimed(const std::vector<std::string>& arguments, const std::string& settingsHome,
                               const std::function<void(pid_t)>& whileRunning = {});

// CPU time the threads of a running process have used so far, in seconds (the scheduler's
// nanosecond account in /proc, finer than the clock ticks of getrusage).
double ProcessCpuSeconds(pid_t pid);

}  // namespace trv::bench
