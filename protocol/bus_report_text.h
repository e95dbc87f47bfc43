#pragma once
// The status area's error line for a bus report: the bus error's message (empty for no error),
// followed by ", " and the modem error's message when the modem error has one (codes 1 to 4).

#include <string>

#include "link/bus_error.h"

namespace trv {

std::string BusReportText(BusError busError, ModemError modemError);

}  // namespace trv
