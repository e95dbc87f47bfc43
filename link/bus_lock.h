#pragma once
// The bus lock of the device session: one thread at a time talks to the device.
//
// Recursive: the thread that holds it may take it again (operations that call other operations)
// and releases it once per take. Taking it is abandoned as soon as the caller's cancel event is
// set (also when the event is found set the moment the lock is obtained) or a cancel request is
// aimed at the waiting thread (see thread_alert.h; the request is consumed).

#include <mutex>
#include <thread>
#include <vector>

#include "platform/event.h"

namespace trv {

class CBusLock {
public:
    CBusLock() = default;
    CBusLock(const CBusLock&) = delete;
    CBusLock& operator=(const CBusLock&) = delete;

    // False when the wait was abandoned; the lock is then not held. cancel may be null.
    bool Lock(const CEvent* cancel);
    void Unlock();
    bool HeldByCurrentThread() const;

private:
    mutable std::mutex lock_;
    std::thread::id owner_;
    unsigned depth_ = 0;
    std::vector<CEvent*> waiters_;  // the wake events of the threads waiting
};

}  // namespace trv
