#pragma once
// The command-line mode: any word after the program name selects it. It parses the options,
// selects the console language, and runs the action, or prints the usage. Nothing is written back
// to settings.cfg: options hold for this run only.

#include <string>
#include <vector>

namespace trv {

// Runs the mode with the words after the program name; the result is the exit status.
int RunCommandLineMode(const std::vector<std::string>& arguments);

}  // namespace trv
