#pragma once
// Why a device operation failed, as the thread that ran it saw it: the outcome an operation keeps
// when its run ends (operations/long_run_device_operation.h), or LastOutcomeOf the thread that
// made the requests.

#include <string>

#include "operations/long_run_device_operation.h"

namespace trv {

using SDeviceFailure = SDeviceOutcome;

// The text of a failure (the status area's error line); a failure without a code of its own
// reads as a time-out.
std::string FailureText(const SDeviceFailure& failure);

}  // namespace trv
