#pragma once
// CDeviceOperation: one device request (device_request.h) as a long-running operation, run under
// a busy window or directly by any thread. The operation owns its request; after Run() the caller
// reads the result and the outcome from Request().
//
// The operation's stop event is the cancel event of the session call, so a Cancel() abandons the
// wait for the bus and aborts a transfer in progress at once (not after the device's time-out).
//
// Outcome of a run:
// - failed: the session call failed, or the session says its last request failed; a missing
//   input (or one of another type) sets failed without a transfer and leaves the codes alone;
// - busError / modemError: the session's last codes (34 / 5 when it has no port yet); types 25
//   and 26 report bus error 0, being modem matters;
// - a directory listing (13) that ended as a device ends one (ListingEndedNormally: "no more
//   files" (18), "no files" (17) for a folder without entries, or a repeated entry) did not
//   fail, also when it is empty; a card file read (11) failed unless the whole file arrived;
// - a type outside 0 to 26 does nothing with the device and comes back failed with codes 0.

#include "link/modbus_helper.h"
#include "operations/device_request.h"
#include "operations/long_run_device_operation.h"

namespace trv {

class CDeviceOperation : public CLongRunDeviceOperation {
public:
    CDeviceOperation(CModBusHelper& session, SDeviceRequest request);

    // False when the stop event was set before the request began (the request is then untouched)
    // or when it was set by the end.
    bool Run(CEvent* stopEvent) override;

    SDeviceRequest& Request() { return request_; }
    const SDeviceRequest& Request() const { return request_; }

private:
    SDeviceRequest request_;
};

// Runs the request with the session and the cancel event (may be null) and fills its result and
// outcome as described above; drops the input (except for types 13 and 25). For callers that
// run requests on a thread of their own.
void ExecuteDeviceRequest(CModBusHelper& session, SDeviceRequest& request, const CEvent* cancel);

}  // namespace trv
