/*
 * Starts an executable with posix_spawn, with its standard output and error on two pipes and
 * XDG_CONFIG_HOME replaced by the run's settings folder. It then polls both pipes until both close
 * or a minute passes without data. While reading, it can send the run's signal once the watched
 * stream shows a text, and it can close the output pipe early as a departed reader would. The exit
 * status comes from waitpid once reading ends.
 */
#include "program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

extern char** environ;

namespace trv::test {

std::string ProgramPath() { return std::string(TRV340_BINARY_DIR) + "/app/trv340"; }

ProgramResult RunProgram(const ProgramRun& run, const std::string& program) {
    ProgramResult result;
    int out[2], err[2];
    // On a pipe failure no child is started and the result keeps status -1.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("XDG_CONFIG_HOME=", 0) != 0) env.emplace_back(*e);
    env.push_back("XDG_CONFIG_HOME=" + run.settingsHome);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string path = program;
    std::vector<std::string> words{path};
    words.insert(words.end(), run.arguments.begin(), run.arguments.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write ends must be closed, or read would never return 0 once the child exits,
    // and the loop would wait out the minute.
    close(out[1]);
    close(err[1]);
    if (rc != 0) {
        close(out[0]);
        close(err[0]);
        return result;
    }
    if (run.started) run.started(pid);
    // With no text to watch for, the run counts as already signalled, so kill is never called.
    bool signalled = run.signalAfter.empty();
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    while (open > 0 && poll(fds, 2, 60000) > 0) {
        for (int i = 0; i < 2; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            // End of file or a read error retires that pipe; poll ignores a descriptor of -1.
            if (n <= 0) {
                fds[i].fd = -1;
                --open;
                continue;
            }
            (i == 0 ? result.output : result.errors).append(buffer, static_cast<std::size_t>(n));
        }
        const std::string& watched = run.signalAfterError ? result.errors : result.output;
        if (!signalled && watched.find(run.signalAfter) != std::string::npos) {
            kill(pid, run.signal);
            signalled = true;
        }
        // Closing our read end makes the child's next write meet a pipe with no reader.
        if (fds[0].fd >= 0 && !run.closeOutputAfter.empty() && result.output.find(run.closeOutputAfter) != std::string::npos) {
            close(out[0]);
            fds[0].fd = -1;
            --open;
        }
    }
    if (open > 0) kill(pid, SIGKILL);  // silent for a minute: hung
    if (fds[0].fd >= 0) close(out[0]);
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace trv::test
