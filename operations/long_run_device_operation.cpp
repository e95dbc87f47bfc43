/*
 * Ties an operation to a session: Start records the worker thread, Cancel aborts that thread's
 * transfer, and RunEnded keeps the session's error codes.
 */
#include "operations/long_run_device_operation.h"

#include "link/modbus_helper.h"
#include "link/thread_alert.h"

namespace trv {

SDeviceOutcome LastOutcomeOf(const CModBusHelper& session) {
    return {session.LastBusError(), session.LastModemError()};
}

void CLongRunDeviceOperation::Start(CEvent* stopEvent) {
    CLongRunOperation::Start(stopEvent);
    CThreadAlert::Current();  // takes part in transfer aborts from now on
    thread_ = std::this_thread::get_id();
}

void CLongRunDeviceOperation::Cancel() {
    CLongRunOperation::Cancel();
    const std::thread::id thread = thread_;
    // A default thread id means Start has not run yet, so there is no transfer to abort.
    if (session_ && session_->IsInitialized() && thread != std::thread::id())
        session_->CancelTransferOf(thread);
}

void CLongRunDeviceOperation::RunEnded() {
    if (failure_) outcome_ = *failure_;
    else if (session_) outcome_ = LastOutcomeOf(*session_);
}

void CLongRunDeviceOperation::KeepFailure() {
    if (session_ && !failure_) failure_ = LastOutcomeOf(*session_);
}

}  // namespace trv
