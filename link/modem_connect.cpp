/*
 * Opens a modem connection for a session. A still-connected modem is first switched to command
 * mode and hung up, then the number is dialled, and success sets the modem frame delay. progress
 * hears Dialing, then Connected or Failed.
 */
#include "link/modem_connect.h"

namespace trv {

bool RunModemConnect(CModBusHelper& session, std::string_view phoneNumber, const CEvent* cancel,
                     const std::function<void(ModemDialProgress)>& progress) {
    if (cancel != nullptr && cancel->IsSet()) return false;
    const auto tell = [&](ModemDialProgress stage) {
        if (progress) progress(stage);
    };
    if (session.IsModemConnected()) {
        session.ModemSwitchToCommandMode(cancel);
        session.ModemDisconnect(cancel);
    }
    tell(ModemDialProgress::Dialing);
    const bool connected = session.ModemConnect(phoneNumber, cancel) != 0;
    if (connected) session.SetFrameDelayMs(kModemFrameDelayMs);
    // Posted whether or not the dial succeeded, though not when cancel was set before the start.
    PostNotify(session.MainWindow(), WM_MODEM_DIAL_DONE, 0, 0);
    tell(connected ? ModemDialProgress::Connected : ModemDialProgress::Failed);
    return connected;
}

}  // namespace trv
