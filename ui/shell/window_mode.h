#pragma once
// The window mode from start to exit: the display checked, the process objects made (settings.cfg
// read and its language applied), the main window shown until it is closed, and everything torn
// down in order.

namespace trv::ui {

// Registers the window's built-in icons; once per process, before the first window.
void RegisterResources();

// Whether a display can be reached: an explicit Qt platform, an X display or a Wayland one.
bool DisplayAvailable();

// Runs the window; the result is the exit status. Without a display one line says so (the
// command-line actions still work) and the status is 1.
int RunWindowMode(int argc, char** argv);

}  // namespace trv::ui
