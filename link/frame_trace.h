#pragma once
// Hex logging of every frame on the link, for the field engineer whose device misbehaves.
// Switched on by the environment variable TRV340_TRACE=1; lines go to stderr, e.g.
//   trv340 link: tx 10 03 00 00 00 01 87 4b 00
//   trv340 link: rx 10 03 02 00 2a 04 5b
//   trv340 link: attempt 1 failed with bus error 40

#include <cstdint>
#include <span>
#include <string_view>

namespace trv {

bool FrameTraceEnabled();

// Logs the bytes with a tag ("tx", "rx", "stray", "late", "at>", "at<") when tracing is on.
void TraceFrame(std::string_view tag, std::span<const std::uint8_t> bytes);

// Logs a free note when tracing is on.
void TraceNote(std::string_view note);

}  // namespace trv
