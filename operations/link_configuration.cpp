/*
 * Turns the saved configuration into link settings and opens the session with them;
 * OpenAndApplyLink configures the port from LinkConfigurationOf, then for a modem with a phone
 * number waits a second and dials.
 */
#include "operations/link_configuration.h"

#include "link/modem_connect.h"
#include "protocol/records/device_records.h"

namespace trv {
namespace {

constexpr std::chrono::milliseconds kPauseBeforeDial{1000};

}  // namespace

SLinkConfiguration LinkConfigurationOf(const CConfigurationData& c, bool withSpeed) {
    SLinkConfiguration link;
    link.portName = c.com_port;
    // Connection type 1 is the direct line; any other value is taken as a modem.
    link.mode = c.connection_type == 1 ? ConnectionMode::Direct : ConnectionMode::Modem;
    const int code = link.mode == ConnectionMode::Direct ? c.port_speed : c.modem_baud_rate;
    const std::uint32_t rate = BaudRateOfSpeedCode(static_cast<std::uint32_t>(code));
    // A speed code with no known rate (0) leaves the link's default rate in place.
    if (withSpeed && rate != 0) link.baudRate = rate;
    link.callDelayMs = c.call_delay;
    link.modemDelayMs = c.modem_delay;
    link.modemRepeatCount = static_cast<unsigned>(c.modem_repeat_count);
    return link;
}

bool OpenAndApplyLink(CModBusHelper& session, const CConfigurationData& configuration,
                      const CEvent* cancel) {
    SLinkConfiguration link = LinkConfigurationOf(configuration, true);
    link.changePort = true;
    if (!ConfigureLink(session, link)) return false;
    if (link.mode == ConnectionMode::Direct || configuration.phone_number.empty()) return true;
    // The modem wants a second of quiet before the dial; a cancel ends the pause and the dial.
    const CEvent never;
    // Wait returns true when the event was set, that is on a cancel during the pause; without a
    // cancel event the never-set local event makes it a plain one-second wait.
    if ((cancel ? *cancel : never).Wait(kPauseBeforeDial)) return false;
    return RunModemConnect(session, configuration.phone_number, cancel, nullptr);
}

}  // namespace trv
