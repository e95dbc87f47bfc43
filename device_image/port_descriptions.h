#pragma once
// The serial ports of this computer as the ports action shows them: one entry per port, with
// its stable names under /dev/serial/by-id, what the adapter says about itself, and whether this
// user may open it.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace trv {

struct SSerialPortEntry {
    std::string path;                      // "/dev/ttyUSB0"
    std::string device;                    // "ttyUSB0"
    std::vector<std::string> stableNames;  // "/dev/serial/by-id/usb-FTDI_..."
    std::string driver;
    std::string description;               // "FTDI FT232R USB UART A1B2C3 (0403:6001)"; may be empty
    std::string vendorId, productId, serialNumber;
    bool permitted = true;                 // this user may open it
};

// Whether this user may read and write the device node (the kernel's own answer).
bool MayOpenForReadWrite(const std::filesystem::path& node);

// The ports in natural order. The roots and the permission test are parameters so that tests
// can use a made-up tree and a user without the permission.
std::vector<SSerialPortEntry> ListSerialPorts(
    const std::filesystem::path& sysRoot = "/sys", const std::filesystem::path& devRoot = "/dev",
    const std::function<bool(const std::filesystem::path&)>& mayOpen = MayOpenForReadWrite);

}  // namespace trv
