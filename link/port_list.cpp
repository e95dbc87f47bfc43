#include "link/port_list.h"

#include <algorithm>
#include <fstream>

#include "link/natural_order.h"

namespace trv {
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxAttribute = 256;  // sysfs strings are short; never take more
constexpr int kMaxUsbWalk = 8;              // levels from a port up to its USB device

// The first line of a sysfs attribute, trimmed; empty when it cannot be read.
std::string ReadAttribute(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line)) return {};
    if (line.size() > kMaxAttribute) line.resize(kMaxAttribute);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t'))
        line.pop_back();
    return line;
}

std::string LinkTargetName(const fs::path& link) {
    std::error_code ec;
    const fs::path target = fs::read_symlink(link, ec);
    return ec ? std::string() : target.filename().string();
}

// The 8250 driver registers every standard UART slot; the serial core says type 0 (unknown) for
// a slot without a chip behind it.
bool IsEmptyUartSlot(const fs::path& ttyEntry) { return ReadAttribute(ttyEntry / "type") == "0"; }

// The driver of the device. Newer kernels put serial-core devices ("ctrl", "port", on the
// serial-base bus) between the tty and the UART's device; the UART's own driver is the one that
// says what the port is.
std::string DriverOf(const fs::path& device) {
    std::error_code ec;
    fs::path dir = fs::canonical(device, ec);
    if (ec) return {};
    for (int level = 0; level < kMaxUsbWalk && dir.has_relative_path(); ++level, dir = dir.parent_path()) {
        const fs::path target = fs::read_symlink(dir / "driver", ec);
        if (ec) return level == 0 ? std::string() : LinkTargetName(device / "driver");
        if (target.parent_path().parent_path().filename() != "serial-base") return target.filename().string();
    }
    return {};
}

// Fills the USB fields from the first directory above the port's device that is a USB device.
void AddUsbDetails(const fs::path& device, SComPortInfo& port) {
    std::error_code ec;
    fs::path dir = fs::canonical(device, ec);
    if (ec) return;
    for (int level = 0; level < kMaxUsbWalk && dir.has_relative_path(); ++level, dir = dir.parent_path()) {
        if (!fs::exists(dir / "idVendor", ec)) continue;
        port.vendorId = ReadAttribute(dir / "idVendor");
        port.productId = ReadAttribute(dir / "idProduct");
        port.manufacturer = ReadAttribute(dir / "manufacturer");
        port.product = ReadAttribute(dir / "product");
        port.serialNumber = ReadAttribute(dir / "serial");
        return;
    }
}

std::vector<SComPortInfo> KernelPorts(const fs::path& sysRoot, const fs::path& devRoot) {
    std::vector<SComPortInfo> ports;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(sysRoot / "class" / "tty", ec)) {
        const fs::path tty = entry.path();
        const std::string name = tty.filename().string();
        const fs::path device = tty / "device";
        std::error_code local;
        if (!fs::exists(device, local)) continue;  // virtual terminals, pseudo-terminals
        const std::string driver = DriverOf(device);
        if (driver.empty() || IsEmptyUartSlot(tty)) continue;
        if (!fs::exists(devRoot / name, local)) continue;
        SComPortInfo port;
        port.name = name;
        port.device = name;
        port.driver = driver;
        AddUsbDetails(device, port);
        ports.push_back(std::move(port));
    }
    std::sort(ports.begin(), ports.end(),
              [](const SComPortInfo& a, const SComPortInfo& b) { return NaturalLess(a.name, b.name); });
    return ports;
}

std::vector<SComPortInfo> StableNames(const fs::path& devRoot, const std::vector<SComPortInfo>& ports) {
    std::vector<SComPortInfo> named;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(devRoot / "serial" / "by-id", ec)) {
        const std::string target = LinkTargetName(entry.path());
        const auto port = std::find_if(ports.begin(), ports.end(),
                                       [&](const SComPortInfo& p) { return p.device == target; });
        if (port == ports.end()) continue;
        SComPortInfo stable = *port;
        stable.name = entry.path().string();
        named.push_back(std::move(stable));
    }
    std::sort(named.begin(), named.end(),
              [](const SComPortInfo& a, const SComPortInfo& b) { return NaturalLess(a.name, b.name); });
    return named;
}

}  // namespace

std::string SComPortInfo::Description() const {
    std::string text = manufacturer;
    for (const std::string* part : {&product, &serialNumber}) {
        if (part->empty()) continue;
        if (!text.empty()) text += ' ';
        text += *part;
    }
    if (!vendorId.empty()) {
        if (!text.empty()) text += ' ';
        text += "(" + vendorId + ":" + productId + ")";
    }
    return text;
}

std::vector<SComPortInfo> EnumerateComPorts(const fs::path& sysRoot, const fs::path& devRoot) {
    std::vector<SComPortInfo> ports = KernelPorts(sysRoot, devRoot);
    std::vector<SComPortInfo> stable = StableNames(devRoot, ports);
    ports.insert(ports.end(), std::make_move_iterator(stable.begin()), std::make_move_iterator(stable.end()));
    return ports;
}

}  // namespace trv
