/*
 * Builds the port list from EnumerateComPorts and access(2). Entries whose name equals their
 * device become ports. Every other entry is a stable name, attached to each port already listed
 * for the same device. The permission flag comes from the injected mayOpen test.
 */
#include "device_image/port_descriptions.h"

#include <unistd.h>

#include "link/port_list.h"

namespace trv {

// access checks with the process's real user and group IDs and returns 0 only when both read and
// write are allowed.
bool MayOpenForReadWrite(const std::filesystem::path& node) { return access(node.c_str(), R_OK | W_OK) == 0; }

std::vector<SSerialPortEntry> ListSerialPorts(const std::filesystem::path& sysRoot,
                                              const std::filesystem::path& devRoot,
                                              const std::function<bool(const std::filesystem::path&)>& mayOpen) {
    const std::vector<SComPortInfo> found = EnumerateComPorts(sysRoot, devRoot);
    std::vector<SSerialPortEntry> ports;
    // The kernel names come first; each stable name that follows names the port it leads to.
    for (const SComPortInfo& info : found) {
        // A stable name only attaches to ports already in the list. One that comes before its
        // kernel entry, or whose device has no entry, is dropped.
        if (info.name != info.device) {
            for (SSerialPortEntry& port : ports)
                if (port.device == info.device) port.stableNames.push_back(info.name);
            continue;
        }
        SSerialPortEntry port;
        port.path = (devRoot / info.device).string();
        port.device = info.device;
        port.driver = info.driver;
        port.description = info.Description();
        port.vendorId = info.vendorId;
        port.productId = info.productId;
        port.serialNumber = info.serialNumber;
        port.permitted = mayOpen(devRoot / info.device);
        ports.push_back(std::move(port));
    }
    return ports;
}

}  // namespace trv
