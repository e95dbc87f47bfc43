#pragma once
// The status area's error line for a bus report: the bus error's message (empty for no error),
// followed by ", " and the modem error's message when the modem error has one (codes 1 to 4).

#include <cstdint>
#include <string>

namespace trv {

std::string BusReportText(std::uint32_t busError, std::uint32_t modemError);

}  // namespace trv
