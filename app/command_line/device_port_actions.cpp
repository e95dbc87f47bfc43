// The actions that find a port and a device: ports, scan.

#include <charconv>
#include <vector>

#include "app/command_line/device_actions.h"
#include "app/command_line/device_connection.h"
#include "app/command_line/device_options.h"
#include "app/command_line/device_ports.h"
#include "link/link_configuration.h"
#include "settings/localization.h"
#include "settings/text_format.h"

namespace trv {
namespace {

// Looks up a console text in the current language, passing both the key and the number to GetText.
std::string Text(const char* key, std::uint16_t id) { return GetLocalization()->GetText(key, id); }

// The speed codes in the order the scan tries them: the usual 9600 and 115200 first.
constexpr std::uint32_t kScanOrder[] = {3, 9, 0, 8, 7, 6, 5, 4, 2, 1};

// One device that answered: its address, the speed code it answered at, and its identification
// text.
struct SFoundDevice {
    unsigned address;
    std::uint32_t speedCode;
    std::string slaveId;
};

struct SAddressRange {
    unsigned first, last;
};

// "FIRST-LAST" or one address, 1 to 247, FIRST not above LAST.
std::optional<SAddressRange> ParseAddressRange(const std::string& text) {
    // Each part must be a whole decimal: an empty part, a sign or trailing text gives none.
    // Examples: "5" gives 5 to 5 and "10-20" gives 10 to 20, while "0", "20-10", "5-" and "-5" are
    // refused; in "1-2-3" the part after the first dash, "2-3", does not parse.
    const auto number = [](std::string_view part) -> std::optional<unsigned> {
        unsigned value = 0;
        const auto r = std::from_chars(part.data(), part.data() + part.size(), value);
        if (part.empty() || r.ec != std::errc() || r.ptr != part.data() + part.size()) return std::nullopt;
        return value;
    };
    const std::string_view all(text);
    const auto dash = all.find('-');
    const auto first = number(all.substr(0, dash));
    const auto last = dash == std::string_view::npos ? first : number(all.substr(dash + 1));
    if (!first || !last || *first < 1 || *last > 247 || *first > *last) return std::nullopt;
    return SAddressRange{*first, *last};
}

std::string PermissionText(const std::string& path) {
    return FormatText(Text("IDS_CONSOLE_PORT_PERMISSION", 3111), path);
}

// The vendor, product and serial fields appear only when a vendor id is known, and problem appears
// only when permitted is false.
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

// Tries the speeds in scan order at the link's address. A signal ends it after the request in
// progress.
std::optional<SFoundDevice> ScanSpeeds(CDeviceLink& link, CDeviceReport& report, std::uint32_t callDelayMs,
                                       const CEvent& stop) {
    CModBusHelper& session = link.Session();
    DCB dcb;
    // Without the port's current settings no speed is tried; each pass below changes only the baud
    // rate of this one copy.
    if (!session.ReadSettings(dcb)) return std::nullopt;
    for (const std::uint32_t code : kScanOrder) {
        const std::uint32_t rate = BaudRateOfSpeedCode(code);
        report.Progress(FormatText(Text("IDS_CONSOLE_SCANNING_SPEED", 3126), rate));
        dcb.BaudRate = rate;
        session.SetSettings(dcb, true);
        COMMTIMEOUTS timeouts;
        if (session.ReadTimeouts(timeouts)) {
            // The device answers after its response delay; give it twice that.
            timeouts.ReadTotalTimeoutConstant += 2 * callDelayMs;
            session.SetTimeouts(timeouts);
        }
        // The found device carries the link's own address and the speed code that answered.
        if (auto id = session.GetSlaveId(link.Slave(), &stop)) return SFoundDevice{link.Slave(), code, *id};
        // A failed request means either a silent device or a stop; only a stop ends the loop
        // before every speed is tried.
        if (stop.IsSet()) break;
    }
    return std::nullopt;
}

// Asks every address of the range for its identification, at the link's speed, once each: on a
// line without a device every attempt runs into the time-out.
std::vector<SFoundDevice> ScanAddresses(CDeviceLink& link, CDeviceReport& report, SAddressRange range,
                                        std::uint32_t speedCode, const CEvent& stop) {
    CModBusHelper& session = link.Session();
    std::vector<SFoundDevice> found;
    // With no retries, a silent address costs one time-out rather than one per retry.
    session.SetRetryCount(0);
    // The stop is checked before each address, so a signal ends the scan after the request in
    // progress; addresses never exceed 247, so the cast below keeps them whole.
    for (unsigned address = range.first; address <= range.last && !stop.IsSet(); ++address) {
        report.Progress(FormatText(Text("IDS_CONSOLE_SCANNING_ADDRESS", 3127), address));
        if (auto id = session.GetSlaveId(static_cast<std::uint8_t>(address), &stop))
            found.push_back({address, speedCode, *id});
    }
    return found;
}

}  // namespace

int RunPortsAction(const SCommandLineOptions& options, CConsole&) {
    CDeviceAction action(options);
    CDeviceReport& report = action.Report();
    const std::vector<SSerialPortEntry> ports = ListSerialPorts();
    CJson list = CJson::Array();
    for (const SSerialPortEntry& port : ports) {
        // Each port prints one tab-separated line: the path, the first stable name or "-", the
        // description or else the driver, and the permission problem when there is one.
        std::string line = port.path + "\t" + (port.stableNames.empty() ? "-" : port.stableNames.front()) + "\t" +
                           (port.description.empty() ? port.driver : port.description);
        if (!port.permitted) line += "\t" + PermissionText(port.path);
        report.Line(line);
        list.Push(PortJson(port));
    }
    report.Set("ports", std::move(list));
    // Finding no ports is still a success; only the message tells.
    if (ports.empty()) report.Message(Text("IDS_CONSOLE_NO_PORTS", 3128));
    return report.Finish(EExitCode::Success);
}

int RunScanAction(const SCommandLineOptions& options, CConsole&) {
    CDeviceAction action(options);
    CDeviceReport& report = action.Report();
    std::optional<SAddressRange> range;
    // The range is checked before connecting, so a malformed address range fails as a usage error
    // without opening the line.
    if (const auto text = DeviceOptionValue(options, kAddressesOption)) {
        range = ParseAddressRange(*text);
        if (!range) return report.Fail(EExitCode::UsageError, FormatText(Text("IDS_CONSOLE_ADDRESSES_ERROR", 3129), *text));
    }
    // Connect gives an exit status only when it failed.
    if (const auto failed = action.Connect()) return *failed;
    CConfigurationData& c = action.Configuration();
    // The speed is tried on the PC side, which only a direct connection has.
    if (!range && c.connection_type != 1)
        return report.Fail(EExitCode::UsageError, Text("IDS_CONSOLE_SCAN_DIRECT_ONLY", 3130));
    CDeviceLink& link = action.Link();
    std::vector<SFoundDevice> found;
    // A false result from Run is reported below as a cancellation.
    const bool ran = link.Run([&](const CEvent& stop) {
        if (range) {
            // The code recorded for found devices is the configured one of the connection type in
            // use; the address scan does not change the speed.
            const int code = c.connection_type == 1 ? c.port_speed : c.modem_baud_rate;
            found = ScanAddresses(link, report, *range, static_cast<std::uint32_t>(code), stop);
        } else if (auto device = ScanSpeeds(link, report, c.call_delay, stop)) {
            found.push_back(*device);
        }
    });
    report.ClearProgress();
    CJson devices = CJson::Array();
    // Found devices are listed even after a cancellation, so the addresses answered before the
    // stop still show.
    for (const SFoundDevice& d : found) {
        const std::uint32_t rate = BaudRateOfSpeedCode(d.speedCode);
        report.Line(FormatText("%u\t%u\t%s", d.address, rate, d.slaveId));
        devices.Push(CJson::Object()
                         .Set("address", d.address)
                         .Set("speed", rate)
                         .Set("speed_code", d.speedCode)
                         .Set("slave_id", d.slaveId));
    }
    report.Set("devices", std::move(devices));
    // A cancellation is reported ahead of an empty result.
    if (!ran) return report.Fail(EExitCode::Cancelled, Text("IDS_MODBUS_ERROR_OPERATION_CANCELLED", 645));
    if (found.empty()) return report.Fail(EExitCode::DeviceError, Text("IDS_CONSOLE_DEVICE_NOT_FOUND", 3131));
    return report.Finish(EExitCode::Success);
}

}  // namespace trv
