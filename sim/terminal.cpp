/*
 * Opens the line the simulated device talks over and configures it. OpenPseudo makes a
 * pseudo-terminal and opens its terminal side itself, keeping it in heldSide_. It sets that side
 * raw at 9600 bit/s, makes the master non-blocking and, when asked, publishes the side's path
 * through a symbolic link. OpenPort opens a serial device non-blocking, claims it exclusively and
 * sets it raw at the asked speed. The destructor removes the link and drops the exclusive claim.
 * Pending bytes and the client's speed are read from the held terminal side, so they exist only
 * for a pseudo-terminal.
 */
#include "sim/terminal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "sim/terminal_speed.h"

namespace trv::sim {
namespace {

// B0 means the speed has no constant, and SetRaw then leaves the speed as it was instead of
// failing.
speed_t SpeedConstant(unsigned bitsPerSecond) {
    switch (bitsPerSecond) {
        case 1200: return B1200;
        case 2400: return B2400;
        case 4800: return B4800;
        case 9600: return B9600;
        case 19200: return B19200;
        case 38400: return B38400;
        case 57600: return B57600;
        case 115200: return B115200;
        default: return B0;  // 14400 and 28800 have no termios constant
    }
}

// Starts from the current settings, makes them raw, enables the receiver, ignores modem lines,
// forces one stop bit and no parity, and makes reads return at once with whatever is there (VMIN
// and VTIME 0); false when reading or writing the settings fails.
bool SetRaw(int fd, unsigned bitsPerSecond) {
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) return false;
    ::cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~(CSTOPB | PARENB);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    // For 14400 or 28800 the line keeps its earlier speed rather than failing.
    if (const speed_t s = SpeedConstant(bitsPerSecond); s != B0) ::cfsetspeed(&tio, s);
    return ::tcsetattr(fd, TCSANOW, &tio) == 0;
}

// Must run right after the failing call, before anything else can change errno.
std::string Reason(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// Points link at target through a temporary link renamed over it, so the link is never missing
// or half made while it is replaced.
bool PublishLink(const std::string& link, const std::string& target) {
    // Removing a leftover temporary link first lets symlink succeed after an earlier run stopped
    // between its two steps.
    const std::string temp = link + ".new";
    ::unlink(temp.c_str());
    if (::symlink(target.c_str(), temp.c_str()) != 0) return false;
    if (::rename(temp.c_str(), link.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace

Terminal::~Terminal() {
    if (!link_.empty()) ::unlink(link_.c_str());
    // Give exclusivity back so that the next opener of a real port is not refused.
    if (isPort_ && io_.Valid()) ::ioctl(io_.Get(), TIOCNXCL);
}

std::unique_ptr<Terminal> Terminal::OpenPseudo(const std::string& link, std::string& error) {
    std::unique_ptr<Terminal> t(new Terminal());
    // O_NOCTTY keeps the pseudo-terminal from becoming the simulator's controlling terminal.
    t->io_ = UniqueFd(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!t->io_.Valid()) {
        error = Reason("cannot open a pseudo-terminal");
        return nullptr;
    }
    char name[128] = {};
    if (::grantpt(t->io_.Get()) != 0 || ::unlockpt(t->io_.Get()) != 0 || ::ptsname_r(t->io_.Get(), name, sizeof name) != 0) {
        error = Reason("cannot unlock the pseudo-terminal");
        return nullptr;
    }
    t->path_ = name;
    // Raw settings go on this side, where the client reads, so no line editing or echo alters the
    // bytes the master writes.
    t->heldSide_ = UniqueFd(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!t->heldSide_.Valid() || !SetRaw(t->heldSide_.Get(), 9600)) {
        error = Reason("cannot set up " + t->path_);
        return nullptr;
    }
    // Only the master is made non-blocking; the held side is never read, only inspected through
    // ioctl.
    const int flags = ::fcntl(t->io_.Get(), F_GETFL);
    ::fcntl(t->io_.Get(), F_SETFL, flags | O_NONBLOCK);
    // An empty link means nothing is published; link_ stays empty and the destructor removes
    // nothing.
    if (!link.empty()) {
        if (!PublishLink(link, t->path_)) {
            error = Reason("cannot make the link " + link);
            return nullptr;
        }
        t->link_ = link;
    }
    return t;
}

std::unique_ptr<Terminal> Terminal::OpenPort(const std::string& device, unsigned bitsPerSecond, std::string& error) {
    std::unique_ptr<Terminal> t(new Terminal());
    t->io_ = UniqueFd(::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!t->io_.Valid()) {
        error = Reason("cannot open " + device);
        return nullptr;
    }
    t->isPort_ = true;
    // isPort_ is set before this step, so when it fails the destructor of t still drops the
    // exclusive claim.
    if (::ioctl(t->io_.Get(), TIOCEXCL) != 0 || !SetRaw(t->io_.Get(), bitsPerSecond)) {
        error = Reason("cannot set up " + device);
        return nullptr;
    }
    t->path_ = device;
    return t;
}

int Terminal::UnreadByClient() const {
    int n = 0;
    // FIONREAD on the held side counts bytes waiting there, which are the bytes the master wrote
    // and the client has not read; a failing ioctl is reported as 0.
    if (isPort_ || ::ioctl(heldSide_.Get(), FIONREAD, &n) != 0) return 0;
    return n;
}

bool Terminal::SetSpeed(unsigned bitsPerSecond) {
    // A pseudo-terminal always reports success, as its speed is left to the client.
    return !isPort_ || SetRaw(io_.Get(), bitsPerSecond);
}

std::optional<unsigned> Terminal::ClientSpeed() const {
    if (isPort_) return std::nullopt;
    // Read from the held side because the client sets its speed on the terminal side, not on the
    // master.
    return TerminalOutputSpeed(heldSide_.Get());
}

}  // namespace trv::sim
