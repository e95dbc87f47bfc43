#pragma once
// The speed a client has set on a terminal, read through the kernel's termios2 (which carries any
// speed, also those without a B-constant such as 14400). Kept apart from terminal.cpp because the
// kernel's termios headers cannot be included beside the C library's.

#include <optional>

namespace trv::sim {

// The output speed in bit/s of the terminal behind fd; none when it cannot be read.
std::optional<unsigned> TerminalOutputSpeed(int fd);

}  // namespace trv::sim
