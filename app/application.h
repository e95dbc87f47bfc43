#pragma once
// CTRV340ConfiguratorApp: the process from start to exit.
//
// The mode is chosen by the command line alone. Without arguments the window program
// (trv340-window, beside this one) replaces the process; with any argument the command-line mode
// runs: start-up creates the process-wide objects in a fixed order (the localization table first,
// then the configuration filled from settings.cfg, then the configured language selected), runs
// the action and tears the objects down in the reverse order of their use.

#include <string>
#include <vector>

namespace trv {

class CTRV340ConfiguratorApp {
public:
    // Runs the whole program; the result is the process exit status.
    int Run(int argc, char** argv);
};

// Creates the localization table and the configuration, loads settings.cfg into it (a missing or
// unreadable file leaves the defaults) and selects the configured language ("English" when none).
void StartProcessObjects();

// Releases the process-wide objects in their teardown order: polling queue, device session,
// localization table, configuration. Safe to call more than once.
void ShutdownProcessObjects();

}  // namespace trv
