/*
 * Maps the DCB line settings record onto a tty's termios2 and back. Each setter first reads the
 * current termios2 with TCGETS2, puts it into raw mode, changes only the fields it owns and writes
 * it back with TCSETS2, so other flags keep their values. ApplyLineSettings checks the record
 * before it touches the tty, and it sets the modem lines only after the termios write succeeded.
 * ReadLineSettings maps the other way and takes DTR and RTS from the live modem lines.
 */
#include "link/serial_line_settings.h"

// The kernel's own termios headers (termios2 carries any speed); the C library's termios.h
// cannot be included beside them.
#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <asm/termios.h>

#include <cerrno>

extern "C" int ioctl(int fd, unsigned long request, ...);

namespace trv {
namespace {

bool CharacterSizeFlag(std::uint8_t byteSize, tcflag_t& flag) {
    switch (byteSize) {
        case 5: flag = CS5; return true;
        case 6: flag = CS6; return true;
        case 7: flag = CS7; return true;
        case 8: flag = CS8; return true;
        default: return false;
    }
}

bool ParityFlags(std::uint8_t parity, tcflag_t& flags) {
    switch (parity) {
        case NOPARITY: flags = 0; return true;
        case ODDPARITY: flags = PARENB | PARODD; return true;
        case EVENPARITY: flags = PARENB; return true;
        // Mark and space parity both use CMSPAR: with PARODD the parity bit is always 1 (mark),
        // without it always 0 (space).
        case MARKPARITY: flags = PARENB | PARODD | CMSPAR; return true;
        case SPACEPARITY: flags = PARENB | CMSPAR; return true;
        default: return false;
    }
}

// Raw mode clears input translation, software flow control, output processing, echo and canonical
// mode, and sets 8 data bits. VMIN 0 with VTIME 0 makes read() return at once with whatever is
// buffered, which may be nothing.
void Raw(termios2& t) {
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF | IXANY | INPCK);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    t.c_cflag |= CS8 | CLOCAL | CREAD;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
}

// DTR and RTS as the settings ask. A line driver without modem lines (a pseudo-terminal)
// answers ENOTTY or EINVAL; that is no reason to refuse the settings.
bool ApplyModemLines(int fd, const DCB& dcb) {
    int on = 0;
    int off = 0;
    (dcb.fDtrControl == DTR_CONTROL_ENABLE ? on : off) |= TIOCM_DTR;
    // For RTS_CONTROL_HANDSHAKE neither mask gets the RTS bit, so the line is left to the CRTSCTS
    // flag that ApplyLineSettings sets for that mode.
    if (dcb.fRtsControl == RTS_CONTROL_ENABLE)
        on |= TIOCM_RTS;
    else if (dcb.fRtsControl == RTS_CONTROL_DISABLE)
        off |= TIOCM_RTS;
    const auto set = [fd](unsigned long request, int bits) {
        return bits == 0 || ioctl(fd, request, &bits) == 0 || errno == ENOTTY || errno == EINVAL;
    };
    // The lowering is skipped when the raising fails.
    return set(TIOCMBIS, on) && set(TIOCMBIC, off);
}

}  // namespace

bool MakeRawMode(int fd) {
    termios2 t{};
    if (ioctl(fd, TCGETS2, &t) != 0) return false;
    Raw(t);
    return ioctl(fd, TCSETS2, &t) == 0;
}

bool ApplyLineSettings(int fd, const DCB& dcb) {
    tcflag_t size = 0;
    tcflag_t parity = 0;
    // The record is checked before any ioctl, so a bad record leaves the tty unchanged. errno is
    // set here because no call has failed.
    if (dcb.BaudRate == 0 || !CharacterSizeFlag(dcb.ByteSize, size) ||
        !ParityFlags(dcb.Parity, parity) || dcb.StopBits > TWOSTOPBITS) {
        errno = EINVAL;
        return false;
    }
    termios2 t{};
    if (ioctl(fd, TCGETS2, &t) != 0) return false;
    Raw(t);
    // Clears every bit the record decides, including both speed fields (the input field lies
    // IBSHIFT bits above CBAUD), so nothing from the previous setting carries over.
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS |
                                        CBAUD | (CBAUD << IBSHIFT));
    // BOTHER makes the kernel take the speed from c_ospeed instead of a B-constant, so 14400 is
    // set as the number 14400.
    t.c_cflag |= size | parity | BOTHER;  // input speed bits 0: as the output speed
    t.c_ospeed = dcb.BaudRate;
    t.c_ispeed = dcb.BaudRate;
    // Every stop-bit code except ONESTOPBIT sets CSTOPB, because termios knows only one or two
    // stop bits.
    if (dcb.StopBits != ONESTOPBIT) t.c_cflag |= CSTOPB;
    if (dcb.fOutxCtsFlow || dcb.fRtsControl == RTS_CONTROL_HANDSHAKE) t.c_cflag |= CRTSCTS;
    if (dcb.fParity) t.c_iflag |= INPCK;
    if (dcb.fOutX) t.c_iflag |= IXON;
    if (dcb.fInX) t.c_iflag |= IXOFF;
    t.c_cc[VSTART] = static_cast<cc_t>(dcb.XonChar);
    t.c_cc[VSTOP] = static_cast<cc_t>(dcb.XoffChar);
    // The modem lines are changed only after the tty has accepted the line format.
    if (ioctl(fd, TCSETS2, &t) != 0) return false;
    return ApplyModemLines(fd, dcb);
}

bool ReadLineSettings(int fd, DCB& dcb) {
    termios2 t{};
    if (ioctl(fd, TCGETS2, &t) != 0) return false;
    // Only the output speed is read; when the input speed bits are 0 the two speeds are the same.
    dcb.BaudRate = t.c_ospeed;
    switch (t.c_cflag & CSIZE) {
        case CS5: dcb.ByteSize = 5; break;
        case CS6: dcb.ByteSize = 6; break;
        case CS7: dcb.ByteSize = 7; break;
        // CS8 falls into the default case, together with any mask not listed above.
        default: dcb.ByteSize = 8; break;
    }
    if (!(t.c_cflag & PARENB))
        dcb.Parity = NOPARITY;
    else if (t.c_cflag & CMSPAR)
        dcb.Parity = (t.c_cflag & PARODD) ? MARKPARITY : SPACEPARITY;
    else
        dcb.Parity = (t.c_cflag & PARODD) ? ODDPARITY : EVENPARITY;
    dcb.StopBits = (t.c_cflag & CSTOPB) ? TWOSTOPBITS : ONESTOPBIT;
    dcb.fParity = (t.c_iflag & INPCK) != 0;
    dcb.fOutxCtsFlow = (t.c_cflag & CRTSCTS) != 0;
    dcb.fOutX = (t.c_iflag & IXON) != 0;
    dcb.fInX = (t.c_iflag & IXOFF) != 0;
    dcb.XonChar = static_cast<char>(t.c_cc[VSTART]);
    dcb.XoffChar = static_cast<char>(t.c_cc[VSTOP]);
    int lines = 0;
    // When TIOCMGET fails on a tty without modem lines, fDtrControl and fRtsControl keep the
    // caller's values.
    if (ioctl(fd, TIOCMGET, &lines) == 0) {
        dcb.fDtrControl = (lines & TIOCM_DTR) ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE;
        if (!(t.c_cflag & CRTSCTS))
            dcb.fRtsControl = (lines & TIOCM_RTS) ? RTS_CONTROL_ENABLE : RTS_CONTROL_DISABLE;
    }
    // Handshake is reported from CRTSCTS even when the modem lines could not be read.
    if (t.c_cflag & CRTSCTS) dcb.fRtsControl = RTS_CONTROL_HANDSHAKE;
    return true;
}

}  // namespace trv
