#pragma once
// The line settings record mapped onto the termios of an open tty. Speeds are set through the
// kernel's termios2 interface, so that any speed works, also those without a B-constant (14400,
// 28800 bit/s); a pseudo-terminal accepts any speed but always keeps 8 data bits, no parity.

#include "link/comm_types.h"

namespace trv {

// Puts the tty into raw mode: no echo, no line editing, no character translation, reads return
// at once with what is there (the port's own waits implement the time-outs). False, errno set.
bool MakeRawMode(int fd);

// Applies speed, character format, flow control and the DTR/RTS lines. Refuses (EINVAL) values
// a line cannot take: speed 0, ByteSize outside 5..8, unknown parity or stop-bit codes. A tty
// without modem lines (a pseudo-terminal) takes everything else. False, errno set.
bool ApplyLineSettings(int fd, const DCB& dcb);

// Reads the tty's current settings into dcb; fields a tty does not keep (fBinary, the control
// modes of lines it does not have) keep the values dcb had. False, errno set.
bool ReadLineSettings(int fd, DCB& dcb);

}  // namespace trv
