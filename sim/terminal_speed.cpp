/*
 * Reads a terminal's output speed as a plain number through the kernel's termios2 request, which
 * holds speeds with no B-constant.
 */
#include "sim/terminal_speed.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>

extern "C" int ioctl(int fd, unsigned long request, ...);

namespace trv::sim {

std::optional<unsigned> TerminalOutputSpeed(int fd) {
    termios2 t{};
    if (ioctl(fd, TCGETS2, &t) != 0) return std::nullopt;
    return static_cast<unsigned>(t.c_ospeed);
}

}  // namespace trv::sim
