#pragma once
// Why a device operation failed, as the thread that ran it saw it.

#include <string>

#include "link/modbus_helper.h"

namespace trv {

struct SDeviceFailure {
    BusError bus = BusError::None;
    ModemError modem = ModemError::None;
};

// The calling thread's last outcome in the session.
SDeviceFailure LastFailureOf(CModBusHelper& session);

// The text of a failure (the status area's error line); a failure without a code of its own
// reads as a time-out.
std::string FailureText(const SDeviceFailure& failure);

}  // namespace trv
