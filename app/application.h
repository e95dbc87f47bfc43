#pragma once
// CTRV340ConfiguratorApp: the process from start to exit.
//
// Start-up creates the process-wide objects in a fixed order (the localization table first, then
// the configuration filled from settings.cfg, then the configured language selected), chooses the
// mode by the command line alone (no arguments: the window; any argument: the command line), runs
// it, and tears the objects down in the reverse order of their use.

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
