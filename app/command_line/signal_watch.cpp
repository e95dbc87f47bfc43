/*
 * Blocks SIGINT, SIGTERM, SIGHUP and SIGPIPE in the constructing thread, so threads created
 * afterwards inherit the mask, and receives them through a signalfd on a watcher thread. The
 * watcher records the signal number and sets the arrival event. The destructor sets the stop event
 * to wake the watcher's poll, joins it, closes the descriptor and then unblocks the signals.
 */
#include "app/command_line/signal_watch.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace trv {
namespace {

sigset_t WatchedSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    sigaddset(&set, SIGPIPE);
    return set;
}

}  // namespace

CSignalWatch::CSignalWatch() {
    // A blocked signal is still queued for the watch although its action is to ignore it.
    signal(SIGPIPE, SIG_IGN);
    const sigset_t set = WatchedSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    signalFd_ = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    // If signalfd fails, no watcher runs and the arrival event is never set.
    if (signalFd_ >= 0) watcher_ = std::thread(&CSignalWatch::WatchMain, this);
}

CSignalWatch::~CSignalWatch() {
    // Without this the watcher's poll waits forever and the join below never returns.
    stop_.Set();
    if (watcher_.joinable()) watcher_.join();
    // Closed only after the join, because the watcher reads this descriptor until it returns.
    if (signalFd_ >= 0) close(signalFd_);
    const sigset_t set = WatchedSignals();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

void CSignalWatch::WatchMain() {
    pollfd fds[2] = {{signalFd_, POLLIN, 0}, {stop_.Fd(), POLLIN, 0}};
    while (true) {
        // A failed poll, such as one interrupted with EINTR, is simply retried.
        if (poll(fds, 2, -1) < 0) continue;
        // The stop event is checked before reading, so a stop wins even when a signal is pending
        // too.
        if (fds[1].revents & POLLIN) return;
        signalfd_siginfo info{};
        // The descriptor is non-blocking, so a failed or short read is dropped and the loop polls
        // again.
        if (read(signalFd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
            // The number is stored before the event is set, so whoever sees the event also sees
            // the number.
            signal_ = static_cast<int>(info.ssi_signo);
            arrived_.Set();
        }
    }
}

}  // namespace trv
