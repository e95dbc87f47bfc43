#pragma once
// A manual-reset event that can be waited on together with file descriptors.
//
// Built on an eventfd: Set() makes the descriptor readable, Reset() drains it, and waiting only
// polls it, so a set event stays set for every waiter until someone resets it. The descriptor
// from Fd() may be given to poll() beside a serial port, which is how a blocked transfer is
// woken the moment its cancel event is set.

#include <chrono>
#include <span>

namespace trv {

class CEvent {
public:
    explicit CEvent(bool initiallySet = false);
    ~CEvent();
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    void Set();
    void Reset();
    bool IsSet() const;

    // Waits until the event is set; false when the time-out passed first.
    // A negative time-out waits without limit.
    bool Wait(std::chrono::milliseconds timeout) const;

    int Fd() const { return fd_; }

private:
    int fd_;
};

// Waits until one of the events is set. Returns the index of the first set event, or -1 when
// the time-out passed first (a negative time-out waits without limit).
int WaitForAnyEvent(std::span<const CEvent* const> events, std::chrono::milliseconds timeout);

}  // namespace trv
