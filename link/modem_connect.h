#pragma once
// Opening a modem connection: the work of the modem connect operation, which runs it on its
// worker thread (with a progress window, or directly in the command-line mode).
//
// Hangs up a modem that is still connected, dials the number, and on success sets the 50 ms
// silence kept before every request over the modem. Posts WM_MODEM_DIAL_DONE to the session's
// main window when the dial has been tried. Ends at once, not connected, when the cancel event is
// set before it starts; a cancel event set during the dial aborts it (modem error 7).

#include <functional>
#include <string_view>

#include "link/modbus_helper.h"

namespace trv {

enum class ModemDialProgress {
    Dialing,    // the number is being dialled (the window shows the number)
    Connected,
    Failed,     // the window shows the connection error and stays open
};

inline constexpr unsigned kModemFrameDelayMs = 50;

// True when connected. progress may be empty.
bool RunModemConnect(CModBusHelper& session, std::string_view phoneNumber, const CEvent* cancel,
                     const std::function<void(ModemDialProgress)>& progress);

}  // namespace trv
