/*
 * Applies a change of connection settings to the session. It switches the port when asked and
 * stops if the port is not open. Otherwise it sets the line settings and derives time-outs from
 * them, then widens the time-outs by the call delay. In modem mode it also doubles the interval
 * time-out and adds the modem delay. Last, it notifies the main window.
 */
#include "link/link_configuration.h"

#include <algorithm>
#include <limits>

namespace trv {
namespace {

// Clamps at the 32-bit maximum instead of wrapping: 0xFFFFFFF0 + 0x20 gives 0xFFFFFFFF, not 0x10.
std::uint32_t SaturatingAdd(std::uint32_t a, std::uint32_t b) {
    return a > std::numeric_limits<std::uint32_t>::max() - b ? std::numeric_limits<std::uint32_t>::max()
                                                              : a + b;
}

}  // namespace

bool ConfigureLink(CModBusHelper& session, const SLinkConfiguration& configuration) {
    if (configuration.changePort) session.ChangePort(configuration.portName);
    if (!session.IsPortOpen()) return false;

    const DCB dcb = DefaultLineSettings(configuration.baudRate);
    COMMTIMEOUTS timeouts = TimeoutsFromLineSettings(dcb);
    // Only the line settings are written here, so the adjusted time-outs written below are the
    // only ones the port ends up with.
    bool ok = session.SetSettings(dcb, false);
    timeouts.ReadTotalTimeoutConstant =
        SaturatingAdd(timeouts.ReadTotalTimeoutConstant, configuration.callDelayMs);
    session.SetConnectionMode(configuration.mode);
    if (configuration.mode == ConnectionMode::Direct) {
        session.SetRetryCount(kDirectRetryCount);
    } else {
        session.SetRetryCount(configuration.modemRepeatCount);
        timeouts.ReadIntervalTimeout = SaturatingAdd(timeouts.ReadIntervalTimeout, timeouts.ReadIntervalTimeout);
        timeouts.ReadTotalTimeoutConstant =
            SaturatingAdd(timeouts.ReadTotalTimeoutConstant, configuration.modemDelayMs);
    }
    // SetTimeouts is called before ok is tested, so it still runs after SetSettings failed, and
    // that failure still makes the result false.
    ok = session.SetTimeouts(timeouts) && ok;
    PostNotify(session.MainWindow(), WM_CURRENT_DEVICE_TEXT, 0, 0);
    return ok;
}

}  // namespace trv
