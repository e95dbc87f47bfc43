// The actions that find a port and a device: ports, scan.

#include <charconv>
#include <vector>

#include "app/command_line/device/actions.h"
#include "app/command_line/device/connection.h"
#include "app/command_line/device/options.h"
#include "device_image/port_descriptions.h"
#include "operations/operation_runner.h"
#include "operations/scan_for_device_operation.h"
#include "settings/localization.h"
#include "settings/text_format.h"

namespace trv {
namespace {

// One device a scan found: its address, the speed code the scan reported (turned into a baud rate
// only when printed), and its slave id text.
struct SFoundDevice {
    unsigned address;
    std::uint32_t speedCode;
    std::string slaveId;
};

// "FIRST-LAST" or one address.
std::optional<SScanPlan> ParseAddressRange(const std::string& text) {
    // Parses one decimal part. An empty part, a sign, any other non-digit, trailing characters or
    // a value too large for unsigned gives none.
    const auto number = [](std::string_view part) -> std::optional<unsigned> {
        unsigned value = 0;
        const auto r = std::from_chars(part.data(), part.data() + part.size(), value);
        if (part.empty() || r.ec != std::errc() || r.ptr != part.data() + part.size()) return std::nullopt;
        return value;
    };
    const std::string_view all(text);
    // With no dash both ends are the one number, so "5" plans 5 to 5 and "3-10" plans 3 to 10.
    // "3-" fails because its last part is empty, and "1-2-3" fails because "2-3" has trailing
    // characters.
    const auto dash = all.find('-');
    const auto first = number(all.substr(0, dash));
    const auto last = dash == std::string_view::npos ? first : number(all.substr(dash + 1));
    if (!first || !last) return std::nullopt;
    return AddressScanPlan(*first, *last);
}

std::string PermissionText(const std::string& path) {
    return FormatText(Tr("IDS_CONSOLE_PORT_PERMISSION"), path);
}

// The vendor id, product id and serial number are set only when a vendor id is known. "problem" is
// set only for a port that is not permitted, and it carries the same text the plain listing
// prints.
CJson PortJson(const SSerialPortEntry& port) {
    CJson json = CJson::Object();
    json.Set("path", port.path);
    json.Set("device", port.device);
    CJson names = CJson::Array();
    for (const std::string& name : port.stableNames) names.Push(name);
    json.Set("stable_names", std::move(names));
    json.Set("driver", port.driver);
    json.Set("description", port.description);
    if (!port.vendorId.empty()) {
        json.Set("vendor_id", port.vendorId);
        json.Set("product_id", port.productId);
        json.Set("serial_number", port.serialNumber);
    }
    json.Set("permitted", port.permitted);
    if (!port.permitted) json.Set("problem", PermissionText(port.path));
    return json;
}

// Runs one scan with its progress on the progress line; the device it found, if any.
std::optional<SFoundDevice> RunScan(CDeviceLink& link, CDeviceReport& report, const SScanPlan& plan, bool& ran) {
    // RunUntil returns false when the link's interrupt stopped the scan. ran passes that back so
    // that the caller can tell a cancel from a scan that found nothing.
    CScanForDeviceOperation scan(link.Session(), plan);
    ran = COperationRunner(scan).RunUntil(link.Interrupt(), [&] {
        const SOperationProgress p = scan.Progress();
        if (!p.current.empty()) report.Progress(p.current);
    });
    const SScanResult& r = scan.Result();
    // A negative speed code counts as no find, because the code is stored unsigned below.
    if (!ran || !r.found || r.speedCode < 0) return std::nullopt;
    return SFoundDevice{r.address, static_cast<std::uint32_t>(r.speedCode), r.slaveId};
}

}  // namespace

// Prints one tab-separated line per port: the path, the first stable name or "-", then the
// description or, when it is empty, the driver, and permission text for a port that is not
// permitted. The action succeeds even when there are no ports.
EExitCode RunPortsAction(const SCommandLineOptions& options, CConsole&) {
    CDeviceAction action(options);
    CDeviceReport& report = action.Report();
    const std::vector<SSerialPortEntry> ports = ListSerialPorts();
    CJson list = CJson::Array();
    for (const SSerialPortEntry& port : ports) {
        std::string line = port.path + "\t" + (port.stableNames.empty() ? "-" : port.stableNames.front()) + "\t" +
                           (port.description.empty() ? port.driver : port.description);
        if (!port.permitted) line += "\t" + PermissionText(port.path);
        report.Line(line);
        list.Push(PortJson(port));
    }
    report.Set("ports", std::move(list));
    if (ports.empty()) report.Message(Tr("IDS_CONSOLE_NO_PORTS"));
    return report.Finish(EExitCode::Success);
}

EExitCode RunScanAction(const SCommandLineOptions& options, CConsole&) {
    CDeviceAction action(options);
    CDeviceReport& report = action.Report();
    std::optional<SScanPlan> addresses;
    // An --addresses text that does not parse fails with a usage error before any connection is
    // made.
    if (const auto text = OptionValue(options, kAddressesOption)) {
        addresses = ParseAddressRange(*text);
        if (!addresses)
            return report.Fail(EExitCode::UsageError, FormatText(Tr("IDS_CONSOLE_ADDRESSES_ERROR"), *text));
    }
    CConfigurationData& c = action.Configuration();
    // The speed is tried on the PC side, which only a direct connection has; a modem is not
    // dialled for nothing.
    const bool modem = options.modeGiven ? options.mode == 0 : c.connection_type != 1;
    if (!addresses && modem) return report.Fail(EExitCode::UsageError, Tr("IDS_CONSOLE_SCAN_DIRECT_ONLY"));
    // Connect returns an exit status only when it failed, and that status ends the action.
    if (const auto failed = action.Connect()) return *failed;
    CDeviceLink& link = action.Link();
    std::vector<SFoundDevice> found;
    bool ran = true;
    if (!addresses) {
        // Without --addresses, one speed scan runs at the link's slave address with the configured
        // call delay, so it finds at most one device.
        if (auto device = RunScan(link, report, SpeedScanPlan(link.Slave(), c.call_delay), ran)) found.push_back(*device);
    } else {
        // One try per address: on a line without a device every try runs into the time-out.
        if (c.connection_type == 1) link.Session().SetRetryCount(0);
        // A scan ends at the first address that answers; the next one goes on after it, so that
        // every device on the line is found.
        for (SScanPlan plan = *addresses; ran;) {
            // For example, with 1-10 and devices at 3 and 10, the first scan finds 3 and the next
            // scans 4-10. Finding 10, at the last address, ends the loop. A scan that finds
            // nothing, or is cancelled, ends it as well.
            const auto device = RunScan(link, report, plan, ran);
            if (!device) break;
            found.push_back(*device);
            if (device->address >= plan.lastAddress) break;
            plan.firstAddress = static_cast<std::uint8_t>(device->address + 1);
        }
    }
    // The progress line on standard error is cleared before the results are printed.
    report.ClearProgress();
    CJson devices = CJson::Array();
    for (const SFoundDevice& d : found) {
        // Both the line and the JSON show the baud rate of the speed code. The JSON also keeps the
        // code itself.
        const std::uint32_t rate = BaudRateOfSpeedCode(d.speedCode);
        report.Line(FormatText("%u\t%u\t%s", d.address, rate, d.slaveId));
        devices.Push(CJson::Object()
                         .Set("address", d.address)
                         .Set("speed", rate)
                         .Set("speed_code", d.speedCode)
                         .Set("slave_id", d.slaveId));
    }
    report.Set("devices", std::move(devices));
    // Devices found before a cancel stay in the report, but the cancel decides the status. Only a
    // run that was not cancelled and found no device is a device error.
    if (!ran) return report.Fail(EExitCode::Cancelled, Tr("IDS_MODBUS_ERROR_OPERATION_CANCELLED"));
    if (found.empty()) return report.Fail(EExitCode::DeviceError, Tr("IDS_CONSOLE_DEVICE_NOT_FOUND"));
    return report.Finish(EExitCode::Success);
}

}  // namespace trv
