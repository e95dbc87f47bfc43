#pragma once
// How `trv340` without arguments reaches the window. The window is a program of its own,
// `trv340-window`, installed beside `trv340`: the command-line program links no Qt library, so it
// keeps running on a server where Qt is not installed, and only the window program loads Qt.

#include <string>

namespace trv {

// The window program's name, looked up in the folder of the running executable.
inline constexpr const char* kWindowProgramName = "trv340-window";

// Replaces this process with the window program of the given folder. Returns only when that
// failed: then one line on standard error says why and that the command-line actions still work,
// and the result is the exit status (1).
int StartWindowProgram(const std::string& folder);

}  // namespace trv
