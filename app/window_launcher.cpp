/*
 * Replaces the process with the window program from the given folder, and reports on standard
 * error why that failed when execv returns.
 */
#include "app/window_launcher.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/exit_codes.h"

namespace trv {

int StartWindowProgram(const std::string& folder) {
    const std::string program = folder + "/" + kWindowProgramName;
    // The window program gets only its own path as argv[0] and no further arguments.
    char* const arguments[] = {const_cast<char*>(program.c_str()), nullptr};
    ::execv(program.c_str(), arguments);
    // errno is saved before fprintf, which may change it.
    const int error = errno;
    if (error == ENOENT)
        std::fprintf(stderr, "trv340: the window is not installed (%s); 'trv340 --help' lists the command-line actions.\n",
                     program.c_str());
    else
        std::fprintf(stderr, "trv340: the window could not be started (%s: %s); 'trv340 --help' lists the command-line actions.\n",
                     program.c_str(), std::strerror(error));
    // Both failure kinds end with the same status, 1.
    return ToExitStatus(EExitCode::UsageError);
}

}  // namespace trv
