#pragma once
// Port names as users and settings files give them, and the device path each one means.
//
//   "\\.\COM3" -> "COM3"            the Windows device prefix is dropped before anything else
//   "COM3"     -> "/dev/ttyS2"      COMn (any case, n >= 1) is the n-th standard serial port
//   "ttyUSB0"  -> "/dev/ttyUSB0"    a bare name lives in /dev
//   "/dev/serial/by-id/usb-..."     a name containing "/" is a path and is used as it is
//
// A name may be as long as a device path; only the platform's path limit applies.

#include <optional>
#include <string>
#include <string_view>

namespace trv {

// The name without a leading "\\.\".
std::string StripDevicePrefix(std::string_view name);

// The device path the name means; nullopt when it cannot name a device (empty, holds a NUL, or
// longer than the platform allows for a path).
std::optional<std::string> PortDevicePath(std::string_view name);

}  // namespace trv
