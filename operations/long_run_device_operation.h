#pragma once
// CLongRunDeviceOperation: an operation that talks to the device. Its Cancel() also aborts the
// serial transfer that the operation's thread is running at that moment, so a cancel takes effect
// at once instead of after the device's time-out.

#include <atomic>
#include <optional>
#include <thread>

#include "link/bus_error.h"
#include "operations/long_run_operation.h"

namespace trv {

class CModBusHelper;

// How the session's last request of a thread ended: its bus and modem error codes.
struct SDeviceOutcome {
    BusError bus = BusError::None;
    ModemError modem = ModemError::None;
    bool operator==(const SDeviceOutcome&) const = default;
};

// The calling thread's last outcome in the session.
SDeviceOutcome LastOutcomeOf(const CModBusHelper& session);

class CLongRunDeviceOperation : public CLongRunOperation {
public:
    // session: whose port carries the transfers to abort; null when there is none (tests).
    explicit CLongRunDeviceOperation(CModBusHelper* session) : session_(session) {}

    // Remembers the calling thread as the one whose transfers Cancel() aborts.
    void Start(CEvent* stopEvent) override;
    void Cancel() override;

    // Keeps the session's outcome of the worker's last request, or the one KeepFailure kept.
    void RunEnded() override;

    // The outcome kept when the run ended under a runner: read it there, not through the session,
    // whose codes belong to the thread that asks.
    SDeviceOutcome Outcome() const { return outcome_; }

    CModBusHelper* Session() const { return session_; }

protected:
    // For an operation that goes on after a failed request (a list of exchanges): the outcome of
    // the request that just failed becomes the run's outcome, so that a later request that
    // succeeds does not leave the failure without its reason. The first failure kept stays.
    void KeepFailure();

private:
    CModBusHelper* session_;
    SDeviceOutcome outcome_;
    std::optional<SDeviceOutcome> failure_;
    std::atomic<std::thread::id> thread_{};
};

}  // namespace trv
