/*
 * Turns a device failure into the status area's error line, falling back to the time-out text.
 */
#include "device_image/device_failure.h"

#include "protocol/bus_report_text.h"

namespace trv {

std::string FailureText(const SDeviceFailure& failure) {
    std::string text = BusReportText(failure.bus, failure.modem);
    if (text.empty()) text = BusReportText(BusError::Timeout, ModemError::None);
    return text;
}

}  // namespace trv
