#include "operations/long_run_operation.h"

namespace trv {

void CLongRunOperation::Start(CEvent* stopEvent) {
    if (!stopEvent) return;
    stopEvent_.store(stopEvent);
    // A cancel that came before the switch must reach the event the run looks at.
    if (ownStopEvent_.IsSet()) stopEvent->Set();
}

void CLongRunOperation::Cancel() { stopEvent_.load()->Set(); }

}  // namespace trv
