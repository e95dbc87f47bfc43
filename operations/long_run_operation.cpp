#include "operations/long_run_operation.h"

namespace trv {

void CLongRunOperation::Start(CEvent* stopEvent) {
    if (!stopEvent) return;
    // Under the lock a Cancel() either came before the switch, and is carried over to the new
    // event, or comes after it and sets the new event itself: it cannot set an event that the run
    // no longer looks at.
    std::lock_guard guard(switchLock_);
    stopEvent_.store(stopEvent);
    if (cancelled_) stopEvent->Set();
}

void CLongRunOperation::Cancel() {
    std::lock_guard guard(switchLock_);
    cancelled_ = true;
    stopEvent_.load()->Set();
}

}  // namespace trv
