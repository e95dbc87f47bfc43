/*
 * Starts the program named by TRV340_PROGRAM with posix_spawn, with its standard output and error
 * sent to /dev/null and XDG_CONFIG_HOME pointing at the given folder. It then waits for the
 * program with wait4 to collect its resource use. ProcessCpuSeconds reads the CPU time of a
 * process that is still running from the per-thread schedstat files in /proc.
 */
#include "bench/program_timing.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

extern char** environ;

namespace trv::bench {

namespace {

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

}  // namespace

SProgramTiming RunProgramTimed(const std::vector<std::string>& arguments, const std::string& settingsHome,
                               const std::function<void(pid_t)>& whileRunning) {
    SProgramTiming timing;
    std::vector<std::string> env;
    // Inherited XDG_CONFIG_HOME entries are dropped, so the child sees exactly one, the folder
    // passed in.
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("XDG_CONFIG_HOME=", 0) != 0) env.emplace_back(*e);
    env.push_back("XDG_CONFIG_HOME=" + settingsHome);
    std::vector<char*> envp;
    // The pointers refer into env and words, which are left unchanged until the spawn has been
    // made.
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> words{TRV340_PROGRAM};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The clock starts before the spawn, so the wall time includes the program's start-up.
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // On a failed spawn the default timing is returned: status -1 and zero times.
    if (rc != 0) return timing;
    // The wait begins only after the callback returns; the child keeps running meanwhile.
    if (whileRunning) whileRunning(pid);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    timing.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    timing.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    // A child ended by a signal also reports -1.
    timing.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return timing;
}

double ProcessCpuSeconds(pid_t pid) {
    namespace fs = std::filesystem;
    std::uint64_t nanoseconds = 0;
    std::error_code ec;
    // When the process is gone, the iteration yields nothing and the result is 0; the first field
    // of each schedstat is that thread's time on the CPU in nanoseconds.
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream in(task.path() / "schedstat");
        std::uint64_t onCpu = 0;
        if (in >> onCpu) nanoseconds += onCpu;
    }
    return static_cast<double>(nanoseconds) / 1e9;
}

}  // namespace trv::bench
