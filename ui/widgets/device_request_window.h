#pragma once
// One device request of a configurator page, run in a busy progress window (the polling queue
// paused meanwhile), its failure told to the user.

#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <utility>

#include "link/bus_error.h"
#include "operations/device_request.h"

namespace trv::ui {

// A device command that failed, told in a message box: the bus report's text (a failure without a
// code of its own reads as a time-out, never as an empty box). While a CDeviceFailureReport is
// open the failure is gathered into its one message box instead.
void ShowDeviceFailure(QWidget* parent, BusError bus, ModemError modem);

// One message box for the failures of a whole-device command (Read all, Save all), shown when the
// command ends: on a pulled cable or a lossy line every page and block fails on its own, and a box
// for each would bury the window under the same words. The box tells each distinct reason once,
// then what to do (the text of hintKey). Opened on the user-interface thread, one at a time.
class CDeviceFailureReport {
public:
    CDeviceFailureReport(QWidget* parent, const char* hintKey);
    ~CDeviceFailureReport();
    CDeviceFailureReport(const CDeviceFailureReport&) = delete;
    CDeviceFailureReport& operator=(const CDeviceFailureReport&) = delete;

private:
    friend void ShowDeviceFailure(QWidget*, BusError, ModemError);

    QWidget* parent_;
    const char* hintKey_;
    QStringList reasons_;
};

// The request as it came back when it ran to its end without failing. None when the user
// cancelled it, or when it failed: a message box has then shown the bus report's text.
std::optional<SDeviceRequest> RunDeviceRequest(SDeviceRequest request, QWidget* parent);

// What a read request of type T (one without input) gave, run as RunDeviceRequest runs it.
template <EDeviceRequestType T>
std::optional<DeviceRequestResult<T>> ReadFromDevice(std::uint16_t address, QWidget* parent) {
    const std::optional<SDeviceRequest> request = RunDeviceRequest(MakeDeviceRequest<T>(address), parent);
    DeviceRequestResult<T>* result = request ? ResultOf<T>(*request) : nullptr;
    if (result == nullptr) return std::nullopt;
    return std::move(*result);
}

}  // namespace trv::ui
