#pragma once
// CLongRunDeviceOperation: an operation that talks to the device. Its Cancel() also aborts the
// serial transfer that the operation's thread is running at that moment, so a cancel takes effect
// at once instead of after the device's time-out.

#include <atomic>
#include <thread>

#include "operations/long_run_operation.h"

namespace trv {

class CModBusHelper;

class CLongRunDeviceOperation : public CLongRunOperation {
public:
    // session: whose port carries the transfers to abort; null when there is none (tests).
    explicit CLongRunDeviceOperation(CModBusHelper* session) : session_(session) {}

    // Remembers the calling thread as the one whose transfers Cancel() aborts.
    void Start(CEvent* stopEvent) override;
    void Cancel() override;

    CModBusHelper* Session() const { return session_; }

private:
    CModBusHelper* session_;
    std::atomic<std::thread::id> thread_{};
};

}  // namespace trv
