/*
 * Implements a recursive lock: a mutex guards owner_ and depth_, which record the holding thread
 * and its number of takes. A blocked thread parks on its own thread_local event listed in
 * waiters_; the last Unlock sets every listed event, and each waiter rechecks.
 */
#include "link/bus_lock.h"

#include <algorithm>
#include <chrono>

#include "link/thread_alert.h"

namespace trv {

bool CBusLock::Lock(const CEvent* cancel) {
    CThreadAlert& alert = CThreadAlert::Current();
    if (alert.Consume()) return false;
    thread_local CEvent wake;  // a thread waits for one lock at a time
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock guard(lock_);
    // Looping matters because all waiters are woken and another may take the lock first.
    while (depth_ != 0 && owner_ != self) {
        // Reset and listing happen under the mutex, so a Set from Unlock after this point is not
        // lost.
        wake.Reset();
        waiters_.push_back(&wake);
        guard.unlock();
        const CEvent* events[] = {&wake, &alert.Event(), cancel};
        const int which = WaitForAnyEvent(std::span(events, cancel ? 3 : 2), std::chrono::milliseconds(-1));
        guard.lock();
        waiters_.erase(std::find(waiters_.begin(), waiters_.end(), &wake));
        // Index 1 is the alert; consuming it keeps it from abandoning a later wait.
        if (which == 1) {
            alert.Consume();
            return false;
        }
        if (which == 2) return false;
    }
    owner_ = self;
    ++depth_;
    guard.unlock();
    // Cancel found set after the take undoes just this one take.
    if (cancel != nullptr && cancel->IsSet()) {
        Unlock();
        return false;
    }
    return true;
}

void CBusLock::Unlock() {
    std::lock_guard guard(lock_);
    // A release by a thread that does not hold the lock is ignored.
    if (depth_ == 0 || owner_ != std::this_thread::get_id()) return;
    if (--depth_ != 0) return;
    owner_ = std::thread::id();
    for (CEvent* waiter : waiters_) waiter->Set();
}

bool CBusLock::HeldByCurrentThread() const {
    std::lock_guard guard(lock_);
    return depth_ != 0 && owner_ == std::this_thread::get_id();
}

}  // namespace trv
