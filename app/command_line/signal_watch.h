#pragma once
// SIGINT, SIGTERM, SIGHUP and SIGPIPE as an event. Created first in the command-line mode (before
// any thread exists), it blocks the signals in every thread and turns their arrival into a set
// event, so that a run is cancelled, joined and closed in order (a modem hung up) instead of
// dying mid-write. SIGPIPE (the reader of standard output went away, as `| head` does) stops a
// run as SIGTERM does; it is ignored, so that a write after the watch ended only fails.

#include "platform/event.h"

#include <atomic>
#include <thread>

namespace trv {

class CSignalWatch {
public:
    CSignalWatch();
    ~CSignalWatch();
    CSignalWatch(const CSignalWatch&) = delete;
    CSignalWatch& operator=(const CSignalWatch&) = delete;

    // Set when one of the signals arrived.
    CEvent& Arrived() { return arrived_; }
    int Signal() const { return signal_; }

private:
    void WatchMain();

    int signalFd_ = -1;
    CEvent arrived_;
    CEvent stop_;
    std::atomic<int> signal_{0};
    std::thread watcher_;
};

}  // namespace trv
