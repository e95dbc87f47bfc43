#pragma once
// The request log (--log FILE): one line per event, written through at once so that a test may read
// it while the simulator runs. A line is the milliseconds since start, the event and its detail:
//   rx 10 03 00 40 00 0d 86 9a       a request for this device
//   tx 10 03 1a ...                  an answer as it went out (faults included)
//   ignored other-address|bad-crc|garbage <bytes>, ignored speed <bit/s> <bytes> (--strict-speed)
//   fault drop|crc|stray|late|busy
//   modem <command or answer>, hangup, terminal <path>, archive <file>, error <text>

#include <span>
#include <string>
#include <string_view>

#include "platform/monotonic_clock.h"
#include "sim/unique_fd.h"

namespace trv::sim {

std::string Hex(std::span<const std::uint8_t> bytes);

class RequestLog {
public:
    // An empty path keeps no log. False, with the reason in error, when the file cannot be opened.
    bool Open(const std::string& path, std::string& error);

    void Write(std::string_view event, std::string_view detail = {});
    void Write(std::string_view event, std::span<const std::uint8_t> bytes) { Write(event, Hex(bytes)); }

private:
    UniqueFd fd_;
    SteadyClock::time_point start_ = SteadyClock::now();
};

}  // namespace trv::sim
