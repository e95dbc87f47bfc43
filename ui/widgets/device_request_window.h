#pragma once
// One device request of a configurator page, run in a busy progress window (the polling queue
// paused meanwhile), its failure told to the user.

#include <QWidget>
#include <cstdint>
#include <optional>
#include <utility>

#include "link/bus_error.h"
#include "operations/device_request.h"

namespace trv::ui {

// A device command that failed, told in a message box: the bus report's text.
void ShowDeviceFailure(QWidget* parent, BusError bus, ModemError modem);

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
