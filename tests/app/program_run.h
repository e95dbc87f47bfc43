#pragma once
// Runs the trv340 program as a user would, with its own settings folder, and collects what it
// printed and its exit status.

#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace trv::test {

struct ProgramResult {
    int status = -1;     // exit status; -1 when it did not exit normally
    std::string output;  // standard output
    std::string errors;  // standard error
};

struct ProgramRun {
    std::vector<std::string> arguments;
    std::string settingsHome;  // XDG_CONFIG_HOME for the run
    // Sent once the output contains this text (empty: none is sent).
    std::string signalAfter;
    int signal = 0;
    // Look for signalAfter in standard error instead of standard output.
    bool signalAfterError = false;
    // Once standard output contains this text, its reader goes away (as `| head` does): the
    // program's next write meets a closed pipe. Empty: read to the end.
    std::string closeOutputAfter{};
    // Told the process id once the program runs, e.g. for a peer that signals it.
    std::function<void(pid_t)> started{};
};

// The path of the built trv340 executable.
std::string ProgramPath();

// Runs the program (the built trv340 unless another executable is named).
ProgramResult RunProgram(const ProgramRun& run, const std::string& program = ProgramPath());

}  // namespace trv::test
