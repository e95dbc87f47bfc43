/*
 * Runs the task with the operation's stop event unless already stopped.
 */
#include "operations/device_task_operation.h"

namespace trv {

bool CDeviceTaskOperation::Run(CEvent* stopEvent) {
    Start(stopEvent);
    if (!IsStopped()) task_(StopEvent());
    return !IsStopped();
}

}  // namespace trv
