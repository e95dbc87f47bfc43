#pragma once
// Cancel requests aimed at one thread.
//
// A Windows build aborted a serial transfer by queueing a routine to the thread that ran it; the
// routine ran at that thread's next alertable wait. Here another thread raises the alert of the
// transferring thread instead. The alert stays raised until the thread consumes it at its next
// link wait: a serial transfer then ends as aborted, a wait for the bus lock gives up. The short
// pauses of the link (frame delay, busy wait, settle wait, reopen pauses) end early on it but
// leave it raised, so the transfer that follows is aborted at once.
//
// A thread takes part from the first time it asks for its own alert (every link wait does). A
// request for a thread that never did, or that has ended, is dropped: that thread has no transfer
// to abort, and a later thread that happens to get the same id never inherits it.

#include <thread>

#include "platform/event.h"

namespace trv {

class CThreadAlert {
public:
    // The calling thread's alert.
    static CThreadAlert& Current();

    // Raises the alert of the given thread; false when that thread takes no part (see above).
    static bool Raise(std::thread::id thread);

    // Lowers the alert of the given thread if it is raised (a connection being closed forgets
    // requests that no transfer consumed).
    static void Withdraw(std::thread::id thread);

    // Set while the alert is raised; for poll() beside the port.
    const CEvent& Event() const { return event_; }

    // Lowers the alert; true when it was raised.
    bool Consume();

    CThreadAlert(const CThreadAlert&) = delete;
    CThreadAlert& operator=(const CThreadAlert&) = delete;

private:
    CThreadAlert();
    ~CThreadAlert();

    CEvent event_;
    std::thread::id owner_;
};

}  // namespace trv
