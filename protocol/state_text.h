#pragma once
// The device state in words, for the status area's top line, in the current language.

#include <cstdint>
#include <string>

#include "protocol/records/device_records.h"

namespace trv {

// The texts of the set start-cause bits joined by ", ", in the order soft reset, hardware reset,
// power on, independent watchdog, window watchdog, low voltage; empty when none is set.
std::string StartCauseText(std::uint32_t startCause);

// The texts of the set status flags joined by "; " (defaults, flash failure, archiving switch
// off, archiving data lost, no memory card), or the "not set" text when no bit is set.
std::string StatusFlagsText(std::uint16_t flags);

// The whole line: start cause, last network error, memory signature and status flags, each as
// "<title>: <value>.\t".
std::string TrvStateText(const STrvState& state);

// False when the device says it has no memory card.
bool IsMemoryCardPresent(const STrvState& state);

}  // namespace trv
