#pragma once
// The lines of an archive file as the device writes them: a header line with the time column
// header and the names of the archived channels, and per archiving instant a data line with the
// time and 64 value fields (empty for channels that are not archived), ended by CR LF.

#include <string>

#include "sim/device_clock.h"
#include "sim/device_registers.h"
#include "sim/live_values.h"

namespace trv::sim {

std::string ArchiveHeaderLine(const DeviceRegisters& image);

// The data line without its line end, so that a signature block can follow the last field.
std::string ArchiveDataLine(const DeviceRegisters& image, const LiveValues& values, CivilSeconds now);

// The file name of the day: "YYYY-MM-DD.csv".
std::string ArchiveFileName(CivilSeconds now);

// Whether the schedule lets the device archive at this moment (always, when archiving is continuous).
bool ScheduleAllows(const DeviceRegisters& image, CivilSeconds now);

// A value as the archive shows it: integers scaled by the decimal point, a comma as separator.
std::string FormatValue(const LiveValue& value, int decimalPoint);

}  // namespace trv::sim
