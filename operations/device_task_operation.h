#pragma once
// CDeviceTaskOperation: device work given as a function, run as a device operation, so that a
// cancel aborts its transfer and the runner keeps its outcome. For a front end's sequence of
// session calls that is no operation of its own (find an entry, then list it).
//
// The work gets the stop event to hand to each session call; it is not called when the operation
// was cancelled before it began.

#include <functional>

#include "operations/long_run_device_operation.h"

namespace trv {

class CDeviceTaskOperation : public CLongRunDeviceOperation {
public:
    using Task = std::function<void(const CEvent& stop)>;

    CDeviceTaskOperation(CModBusHelper& session, Task task)
        : CLongRunDeviceOperation(&session), task_(std::move(task)) {}

    // False when stopped before or during the work.
    bool Run(CEvent* stopEvent) override;

private:
    Task task_;
};

}  // namespace trv
