/*
 * Writes link trace lines to stderr, each starting "trv340 link: ", only when TRV340_TRACE is
 * exactly "1". The variable is read once, on the first call, so later changes to the environment
 * have no effect.
 */
#include "link/frame_trace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace trv {

bool FrameTraceEnabled() {
    static const bool enabled = [] {
        const char* value = std::getenv("TRV340_TRACE");
        return value != nullptr && std::strcmp(value, "1") == 0;
    }();
    return enabled;
}

void TraceFrame(std::string_view tag, std::span<const std::uint8_t> bytes) {
    if (!FrameTraceEnabled()) return;
    // Each byte becomes a space and two lowercase hex digits, high nibble first: 0x4b gives " 4b".
    static constexpr char kHex[] = "0123456789abcdef";
    std::string line = "trv340 link: ";
    line += tag;
    for (std::uint8_t b : bytes) {
        line += ' ';
        line += kHex[b >> 4];
        line += kHex[b & 15];
    }
    line += '\n';
    std::fputs(line.c_str(), stderr);  // one call per line: lines of threads do not interleave
}

void TraceNote(std::string_view note) {
    if (!FrameTraceEnabled()) return;
    std::string line = "trv340 link: ";
    line += note;
    line += '\n';
    std::fputs(line.c_str(), stderr);
}

}  // namespace trv
