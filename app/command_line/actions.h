#pragma once
// The actions of the command line ("-a NAME"), each a function from the parsed options to an exit
// code. Every action prints its own messages; the exit codes are those of exit_codes.h.

#include <string_view>

#include "app/command_line/options.h"
#include "app/exit_codes.h"

namespace trv {

class CConsole;

using ActionFunction = EExitCode (*)(const SCommandLineOptions& options, CConsole& console);

struct SAction {
    std::string_view name;
    ActionFunction run;
    bool takesOperands;  // further words (files, card paths) after the options
};

// The action of that name (exact, letter case counts); null for an action the program lacks.
const SAction* FindAction(std::string_view name);

}  // namespace trv
