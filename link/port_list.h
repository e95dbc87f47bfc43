#pragma once
// The serial ports present on this computer, for the port selection of the communication panel.
//
// Real ports come from sysfs: every /sys/class/tty entry that has a device and a bound driver,
// except the standard UART slots that the kernel reserves without hardware behind them (the
// serial core reports their type as 0). Virtual terminals and pseudo-terminals have no device and are not listed; neither is
// a port whose device node is missing. USB adapters carry their vendor and product numbers and
// strings and their serial number. The stable names of USB adapters under /dev/serial/by-id
// follow the kernel names, each naming the port it leads to.

#include <filesystem>
#include <string>
#include <vector>

namespace trv {

struct SComPortInfo {
    std::string name;          // what a port is opened by: "ttyUSB0", or a /dev/serial/by-id path
    std::string device;        // the kernel name of the port ("ttyUSB0")
    std::string driver;        // "serial8250", "ftdi_sio", "cdc_acm", ...
    std::string vendorId;      // USB only, four hex digits
    std::string productId;
    std::string manufacturer;  // USB strings as the adapter reports them (may be empty)
    std::string product;
    std::string serialNumber;

    // The adapter for people: "FTDI FT232R USB UART A1B2C3 (0403:6001)"; empty for ports that
    // say nothing about themselves.
    std::string Description() const;
};

// Kernel names in natural order ("ttyS2" before "ttyS10"), then the by-id names in natural
// order. The roots are parameters so that tests can point them at a made-up tree.
std::vector<SComPortInfo> EnumerateComPorts(const std::filesystem::path& sysRoot = "/sys",
                                            const std::filesystem::path& devRoot = "/dev");

}  // namespace trv
