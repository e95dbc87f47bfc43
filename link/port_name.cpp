/*
 * Turns a port name from a user or a settings file into a device path: the Windows device prefix
 * goes first, then a name with a slash is kept as a path, a COMn name becomes the (n-1)-th ttyS
 * node, and any other name is taken as a node in /dev.
 */
#include "link/port_name.h"

#include <climits>
#include <cstdint>

namespace trv {
namespace {

constexpr std::string_view kDevicePrefix = "\\\\.\\";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// n of "COMn" (case-insensitive, n >= 1), nullopt for any other name.
std::optional<std::uint32_t> ComNumber(std::string_view name) {
    // Four to twelve characters means "COM" plus one to nine digits, and nine digits stay far
    // inside the 64-bit accumulator.
    if (name.size() < 4 || name.size() > 12) return std::nullopt;
    for (std::size_t i = 0; i < 3; ++i)
        if ((name[i] | 0x20) != "com"[i]) return std::nullopt;
    std::uint64_t n = 0;
    for (char c : name.substr(3)) {
        if (!IsDigit(c)) return std::nullopt;
        n = n * 10 + static_cast<unsigned>(c - '0');
    }
    if (n == 0 || n > UINT32_MAX) return std::nullopt;
    return static_cast<std::uint32_t>(n);
}

}  // namespace

std::string StripDevicePrefix(std::string_view name) {
    if (name.starts_with(kDevicePrefix)) name.remove_prefix(kDevicePrefix.size());
    return std::string(name);
}

std::optional<std::string> PortDevicePath(std::string_view given) {
    const std::string name = StripDevicePrefix(given);
    if (name.empty() || name.find('\0') != std::string::npos) return std::nullopt;
    std::string path;
    if (name.find('/') != std::string::npos)
        path = name;
    else if (const auto n = ComNumber(name))
        path = "/dev/ttyS" + std::to_string(*n - 1);
    else
        path = "/dev/" + name;
    if (path.size() >= PATH_MAX) return std::nullopt;
    return path;
}

}  // namespace trv
