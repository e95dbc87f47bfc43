/*
 * Writes the request log. Hex turns bytes into lowercase two-digit groups separated by single
 * spaces, and RequestLog appends timestamped lines to a file it opens once.
 */
#include "sim/request_log.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace trv::sim {

std::string Hex(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size() * 3);
    char two[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // "%02x" needs three chars with the NUL and " %02x" needs four, which two holds; {0x10,
        // 0x03} gives "10 03".
        std::snprintf(two, sizeof two, i == 0 ? "%02x" : " %02x", bytes[i]);
        out += two;
    }
    return out;
}

bool RequestLog::Open(const std::string& path, std::string& error) {
    // With no path, fd_ stays invalid and every Write returns at once.
    if (path.empty()) return true;
    fd_ = UniqueFd(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    if (!fd_.Valid()) {
        error = "cannot open the log " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void RequestLog::Write(std::string_view event, std::string_view detail) {
    if (!fd_.Valid()) return;
    // Milliseconds are counted on the steady clock from when the log object was made, not from
    // Open.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start_).count();
    std::string line = std::to_string(ms) + " " + std::string(event);
    if (!detail.empty()) line += " " + std::string(detail);
    line += '\n';
    // One write per line keeps lines whole for a reader; a failed log write must not stop the device.
    [[maybe_unused]] const ssize_t n = ::write(fd_.Get(), line.data(), line.size());
}

}  // namespace trv::sim
