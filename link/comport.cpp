/*
 * Serial transport over a Linux tty opened non-blocking. Every wait polls three descriptors
 * together: the device, the port's cancel event and the calling thread's alert event, so a
 * transfer ends on data, on its time-outs or on a cancel from another thread. Write and Read run
 * single attempts through Transfer, which closes a lost device and reopens it at most once per
 * call with the kept line settings. Aborts after which an answer may still come record their time
 * in abortTick_ and set aborted_; SettleAfterAbort waits that answer out before the next sequence.
 * The time-outs live only in timeouts_ and are enforced by the read and write loops, not by the
 * driver.
 */
#include "link/comport.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "link/port_name.h"
#include "link/serial_line_settings.h"
#include "link/thread_alert.h"
#include "platform/monotonic_clock.h"

namespace trv {
namespace {

using std::chrono::milliseconds;

// Gap between reopen attempts after a loss; Pause lets a cancel end it early.
constexpr milliseconds kReopenPause{1000};

// errno values that mean the device is gone (an unplugged USB adapter, the far end of a
// pseudo-terminal closed, a port closed under the transfer).
bool IsDeviceLost(int error) {
    // Any other errno is a plain failure: Transfer does not reopen for it.
    return error == EIO || error == ENXIO || error == ENODEV || error == EBADF;
}

// Caps the span at INT32_MAX ms so that a large constant plus multiplier times a long buffer stays
// in range. The result is always engaged, so callers pass nullopt themselves for no limit.
std::optional<SteadyClock::time_point> EndAfter(std::uint64_t ms) {
    return SteadyClock::now() + milliseconds(std::min<std::uint64_t>(ms, INT32_MAX));
}

// Turns a deadline into poll's argument: -1 (wait forever) without one, 0 once it has passed.
// Rounding up keeps poll from waking a fraction of a millisecond before the deadline and going
// round again with 0.
int MsUntil(std::optional<SteadyClock::time_point> end) {
    if (!end) return -1;
    const auto left = std::chrono::ceil<milliseconds>(*end - SteadyClock::now()).count();
    return static_cast<int>(std::clamp<std::int64_t>(left, 0, INT32_MAX));
}

// Builds the user sentence for an errno from an open, flock or ioctl step; ENOTTY also arrives
// when OpenDevice finds the path is not a terminal.
std::string OpenErrorText(const std::string& path, int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return "cannot open " + path +
                   ": permission denied; the user must be a member of the 'dialout' group "
                   "(sudo usermod -a -G dialout $USER, then log in again)";
        case EBUSY:
        case EWOULDBLOCK:
            return path + " is in use by another program";
        case ENOENT:
            return path + " does not exist";
        case ENOTTY:
            return path + " is not a serial port";
        default:
            return "cannot open " + path + ": " + std::strerror(error);
    }
}

}  // namespace

CComport::CComport() = default;

CComport::~CComport() { CloseDevice(); }

void CComport::SetError(int error, std::string text) {
    lastErrno_ = error;
    lastErrorText_ = std::move(text);
}

bool CComport::OpenDevice(const std::string& path) {
    // O_NONBLOCK keeps open from waiting on modem lines and lets the transfer loops do all their
    // waiting in poll. O_NOCTTY keeps the port from becoming the process's controlling terminal.
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        SetError(errno, OpenErrorText(path, errno));
        return false;
    }
    // The checks run in order and stop at the first that fails; its errno is saved before close
    // can overwrite errno.
    int error = 0;
    if (!isatty(fd))
        error = ENOTTY;
    else if (flock(fd, LOCK_EX | LOCK_NB) != 0)  // also keeps out a second opener running as root
        error = errno == EWOULDBLOCK ? EBUSY : errno;
    else if (ioctl(fd, TIOCEXCL) != 0 || !MakeRawMode(fd))
        error = errno;
    if (error != 0) {
        close(fd);
        SetError(error, OpenErrorText(path, error));
        return false;
    }
    // The descriptor is published only after every check passed, so IsOpen never reports a
    // half-prepared port.
    fd_.store(fd);
    return true;
}

void CComport::CloseDevice() {
    // exchange takes the descriptor and marks the port closed in one step. A second call, such as
    // the destructor after Close or Transfer after a loss, finds -1 and does nothing.
    const int fd = fd_.exchange(-1);
    if (fd < 0) return;
    // Without giving TIOCEXCL back, a pseudo-terminal whose other side stays open would refuse
    // the next opener that is not root.
    ioctl(fd, TIOCNXCL);
    close(fd);
}

bool CComport::Open(std::string_view name) {
    CloseDevice();
    name_ = StripDevicePrefix(name);
    const auto path = PortDevicePath(name_);
    if (!path) {
        SetError(EINVAL, "invalid port name \"" + name_ + "\"");
        return false;
    }
    if (!OpenDevice(*path)) return false;
    // Once a speed is stored, later opens keep the stored settings rather than what the device
    // holds. Reading into a copy leaves dcb_ unchanged when ReadLineSettings fails.
    if (dcb_.BaudRate == 0) {
        DCB fromDevice = dcb_;
        if (ReadLineSettings(fd_.load(), fromDevice)) {
            dcb_ = fromDevice;
            timeouts_ = TimeoutsFromLineSettings(dcb_);
        }
    }
    return true;
}

bool CComport::Reopen(std::string_view name, const DCB& dcb, const COMMTIMEOUTS& timeouts) {
    return Open(name) && SetCommState(dcb) && SetTimeouts(timeouts);
}

bool CComport::Close() {
    CloseDevice();
    return true;
}

bool CComport::SetCommState(const DCB& dcb) {
    if (!IsOpen()) {
        SetError(EBADF, "the port is not open");
        return false;
    }
    if (!ApplyLineSettings(fd_.load(), dcb)) {
        SetError(errno, std::string("the line settings were refused: ") + std::strerror(errno));
        return false;
    }
    dcb_ = dcb;
    return true;
}

bool CComport::GetCommState(DCB& dcb) const {
    if (!IsOpen()) return false;
    // Starts from the kept copy, so fields that ReadLineSettings does not set carry the stored
    // values; dcb is written only on success.
    DCB current = dcb_;
    if (!ReadLineSettings(fd_.load(), current)) return false;
    dcb = current;
    return true;
}

bool CComport::SetTimeouts(const COMMTIMEOUTS& timeouts) {
    // Each read or write attempt copies timeouts_ when it starts, so a change affects the next
    // transfer, not one already running.
    timeouts_ = timeouts;
    return IsOpen();
}

bool CComport::GetCommTimeouts(COMMTIMEOUTS& timeouts) const {
    if (!IsOpen()) return false;
    timeouts = timeouts_;
    return true;
}

// With null on a closed port, GetCommState fails and nothing changes. With a given DCB the
// time-outs are stored even while the port is closed.
bool CComport::ApplyTimeoutsFromDcb(const DCB* dcb) {
    DCB current;
    if (dcb == nullptr) {
        if (!GetCommState(current)) return false;
        dcb = &current;
    }
    return SetTimeouts(TimeoutsFromLineSettings(*dcb));
}

// --- transfers ---------------------------------------------------------------------------------

template <class Once>
int CComport::Transfer(Once once) {
    // Runs at most two attempts: one, and after a loss one more on the reopened device. A closed
    // port counts as EBADF, which is a loss, so a transfer on a port closed earlier also tries a
    // reopen when attempts are allowed.
    bool reopened = false;
    for (;;) {
        const SOutcome outcome = IsOpen() ? once() : Fail(EBADF);
        if (!outcome.lost) return outcome.result;
        CloseDevice();
        // Only the first loss in a call is repaired; a port lost again at once is given up.
        if (reopened || !ReopenAfterLoss()) return kFailed;
        reopened = true;
    }
}

bool CComport::ReopenAfterLoss() {
    const auto path = PortDevicePath(name_);
    if (!path) return false;
    for (unsigned attempt = 0; attempt < reopenAttempts_; ++attempt) {
        if (OpenDevice(*path)) {
            // Without a stored speed the device is used as found. Otherwise the kept settings are
            // applied again; a device that refuses them is closed and tried again after the pause.
            if (dcb_.BaudRate == 0 || ApplyLineSettings(fd_.load(), dcb_)) return true;
            CloseDevice();
        }
        if (!Pause(kReopenPause)) return false;  // cancelled: the port stays closed
    }
    return false;
}

CComport::SOutcome CComport::Fail(int error) {
    SetError(error, std::strerror(error));
    // Only device-lost errors send Transfer to the reopen path; the text here is the bare
    // strerror, not an open sentence.
    return {kFailed, IsDeviceLost(error)};
}

CComport::SOutcome CComport::AbortOutcome(bool answerMayFollow) {
    if (answerMayFollow) {
        // Without an answer to expect, neither value is touched, and SettleAfterAbort has nothing
        // to wait for.
        abortTick_.store(TickCountMs());
        aborted_.store(true);
    }
    return {kAborted, false};
}

CComport::WaitEnd CComport::WaitFd(short events, std::optional<SteadyClock::time_point> end,
                                   short& revents) {
    // The cancel event is checked before the alert, and both before the device's events, so a
    // cancel wins even when data arrived in the same wake. A poll error other than EINTR comes
    // back as Ready with POLLERR, which ReadOnce and WriteOnce turn into EIO.
    const CThreadAlert& alert = CThreadAlert::Current();
    pollfd fds[3] = {{fd_.load(), events, 0},
                     {cancelEvent_.Fd(), POLLIN, 0},
                     {alert.Event().Fd(), POLLIN, 0}};
    for (;;) {
        const int rc = poll(fds, 3, MsUntil(end));
        // EINTR restarts poll with the time left recomputed from the same deadline.
        if (rc < 0 && errno == EINTR) continue;
        if (rc < 0) {
            revents = POLLERR;
            return WaitEnd::Ready;
        }
        if (fds[1].revents & POLLIN) return WaitEnd::Cancelled;
        if (fds[2].revents & POLLIN) return WaitEnd::Alerted;
        revents = fds[0].revents;
        return rc == 0 ? WaitEnd::TimedOut : WaitEnd::Ready;
    }
}

CComport::SOutcome CComport::ReadOnce(std::span<std::uint8_t> buffer) {
    const std::size_t n = buffer.size();
    // A cancel request raised while this thread ran no transfer is consumed here, so the read
    // aborts before waiting.
    if (CThreadAlert::Current().Consume()) return AbortOutcome(true);
    const COMMTIMEOUTS t = timeouts_;
    const std::uint64_t total =
        std::uint64_t{t.ReadTotalTimeoutConstant} + std::uint64_t{t.ReadTotalTimeoutMultiplier} * n;
    // Example: multiplier 1 and constant 1000 for an 8-byte read give a total limit of 1008 ms.
    const auto totalEnd = (t.ReadTotalTimeoutConstant || t.ReadTotalTimeoutMultiplier)
                              ? EndAfter(total)
                              : std::nullopt;
    std::size_t got = 0;
    std::optional<SteadyClock::time_point> gapEnd;  // the interval limit runs from the last byte
    while (got < n) {
        auto end = totalEnd;
        // The nearer of the total deadline and the gap deadline applies. gapEnd stays unset until
        // the first byte arrives, so the interval limit never ends a read that has received
        // nothing.
        if (gapEnd && (!end || *gapEnd < *end)) end = gapEnd;
        // A passed deadline ends the loop with the bytes received so far, which may be 0.
        if (end && SteadyClock::now() >= *end) break;
        short revents = 0;
        switch (WaitFd(POLLIN, end, revents)) {
            case WaitEnd::Cancelled:
                cancelEvent_.Reset();
                return AbortOutcome(true);
            case WaitEnd::Alerted:
                CThreadAlert::Current().Consume();
                return AbortOutcome(true);
            // TimedOut returns to the top of the loop, where the deadline check breaks out.
            case WaitEnd::TimedOut: continue;
            case WaitEnd::Ready: break;
        }
        if (revents & POLLNVAL) return Fail(EBADF);
        if (!(revents & POLLIN)) return Fail(EIO);  // hang-up or error with nothing to read
        const ssize_t r = read(fd_.load(), buffer.data() + got, n - got);
        if (r > 0) {
            got += static_cast<std::size_t>(r);
            // Each batch of bytes pushes the gap deadline out again.
            if (t.ReadIntervalTimeout != 0) gapEnd = EndAfter(t.ReadIntervalTimeout);
        } else if (r == 0) {
            return Fail(EIO);  // end of file: the line was hung up
        } else if (errno != EAGAIN && errno != EINTR) {
            return Fail(errno);
        }
    }
    return {static_cast<int>(got), false};
}

CComport::WaitEnd CComport::DrainOutput(std::optional<SteadyClock::time_point> end) {
    // A write returns when the bytes are in the driver; the answer's time-outs must not start
    // before the request has left the wire (a long frame at a low speed takes seconds).
    const unsigned bits = BitsPerCharacter(dcb_);
    const std::uint32_t baud = std::max<std::uint32_t>(dcb_.BaudRate, 1);
    for (;;) {
        int queued = 0;
        // Stops waiting once the driver's output queue is empty or cannot be queried.
        if (ioctl(fd_.load(), TIOCOUTQ, &queued) != 0 || queued <= 0) return WaitEnd::Ready;
        // Waits about the time the queued bytes need on the wire, at least 1 ms. For example, 100
        // bytes at 9600 bit/s 8N1 give 100 * 10 * 1000 / 9600 = 104 ms, after which the queue is
        // checked again.
        auto wait = EndAfter(std::max<std::uint64_t>(1, std::uint64_t(queued) * bits * 1000 / baud));
        if (end && *end < *wait) wait = end;
        short revents = 0;
        // With no events requested, poll still wakes for hang-up or error on the device and for
        // the two events.
        const WaitEnd e = WaitFd(0, wait, revents);
        if (e == WaitEnd::Cancelled || e == WaitEnd::Alerted) return e;
        if (e == WaitEnd::Ready && (revents & (POLLHUP | POLLERR | POLLNVAL))) return WaitEnd::Ready;
        // Past the write deadline the drain gives up, and WriteOnce then reports the bytes
        // written.
        if (end && SteadyClock::now() >= *end) return WaitEnd::TimedOut;
    }
}

CComport::SOutcome CComport::WriteOnce(std::span<const std::uint8_t> data) {
    if (tcflush(fd_.load(), TCIOFLUSH) != 0) return Fail(errno);
    // A request that never went out cannot draw an answer: no settle wait for it.
    if (CThreadAlert::Current().Consume()) return AbortOutcome(false);
    const COMMTIMEOUTS t = timeouts_;
    const std::uint64_t total = std::uint64_t{t.WriteTotalTimeoutConstant} +
                                std::uint64_t{t.WriteTotalTimeoutMultiplier} * data.size();
    const auto end = (t.WriteTotalTimeoutConstant || t.WriteTotalTimeoutMultiplier)
                         ? EndAfter(total)
                         : std::nullopt;
    std::size_t written = 0;
    while (written < data.size()) {
        const ssize_t r = write(fd_.load(), data.data() + written, data.size() - written);
        if (r > 0) {
            written += static_cast<std::size_t>(r);
            continue;
        }
        if (r < 0 && errno != EAGAIN && errno != EINTR) return Fail(errno);
        // Past the write deadline, the partial count is returned as a result that is not a
        // failure, so the caller sees fewer bytes than it gave.
        if (end && SteadyClock::now() >= *end) return {static_cast<int>(written), false};
        short revents = 0;
        switch (WaitFd(POLLOUT, end, revents)) {
            case WaitEnd::Cancelled:
                cancelEvent_.Reset();
                return AbortOutcome(false);
            case WaitEnd::Alerted:
                CThreadAlert::Current().Consume();
                return AbortOutcome(false);
            case WaitEnd::TimedOut: continue;
            case WaitEnd::Ready:
                if (revents & POLLNVAL) return Fail(EBADF);
                // POLLHUP or POLLERR without POLLOUT fail at once; with POLLOUT also set, the loop
                // writes again and lets write report the error.
                if ((revents & (POLLHUP | POLLERR)) && !(revents & POLLOUT)) return Fail(EIO);
                break;
        }
    }
    switch (DrainOutput(end)) {
        case WaitEnd::Cancelled:
            cancelEvent_.Reset();
            return AbortOutcome(true);  // the frame is on its way and may draw an answer
        case WaitEnd::Alerted:
            CThreadAlert::Current().Consume();
            return AbortOutcome(true);
        default: return {static_cast<int>(written), false};
    }
}

int CComport::Write(std::span<const std::uint8_t> data) {
    return Transfer([&] { return WriteOnce(data); });
}

int CComport::Read(std::span<std::uint8_t> buffer) {
    return Transfer([&] { return ReadOnce(buffer); });
}

// --- cancellation ------------------------------------------------------------------------------

void CComport::CancelTransferOf(std::thread::id thread) {
    {
        // canceller_ is kept so that ForgetAbort can withdraw a request no transfer consumed; the
        // lock is needed because any thread may call this.
        std::lock_guard guard(cancellerLock_);
        canceller_ = thread;
    }
    CThreadAlert::Raise(thread);
}

void CComport::ForgetAbort() {
    {
        std::lock_guard guard(cancellerLock_);
        if (canceller_) CThreadAlert::Withdraw(*canceller_);
        canceller_.reset();
    }
    aborted_.store(false);
    cancelEvent_.Reset();
}

bool CComport::Pause(std::chrono::milliseconds duration) {
    const CEvent* events[] = {&cancelEvent_, &CThreadAlert::Current().Event()};
    return WaitForAnyEvent(events, duration) < 0;
}

void CComport::SettleAfterAbort() {
    // exchange clears the flag in one step, so back-to-back calls settle only once.
    if (!aborted_.exchange(false)) return;
    cancelEvent_.Reset();
    // Example: multiplier 1 and constant 1000 give 1256 ms. 300 ms after the abort the pause is
    // 956 ms; after 1256 ms there is none.
    const std::uint64_t settle = std::uint64_t{timeouts_.ReadTotalTimeoutMultiplier} * 256 +
                                 timeouts_.ReadTotalTimeoutConstant;
    const std::uint64_t since = TickCountMs() - abortTick_.load();
    if (since < settle) Pause(milliseconds(settle - since));
}

}  // namespace trv
