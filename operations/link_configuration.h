#pragma once
// Connecting as the communication panel does, from the configuration: the link configured for the
// connection kind (link/link_configuration.h) and, for a modem, the dial. The window's panel and
// the command line connect the same way.

#include "link/link_configuration.h"
#include "settings/configuration.h"

namespace trv {

// The link settings the configuration asks for; withSpeed false keeps the default 9600 bit/s.
SLinkConfiguration LinkConfigurationOf(const CConfigurationData& configuration, bool withSpeed);

// Opens com_port in the session, configures the link with the speed and, over a modem with a
// number set, dials after a second's pause. False when the port did not open or the modem did
// not connect; a set cancel event ends the pause and the dial.
bool OpenAndApplyLink(CModBusHelper& session, const CConfigurationData& configuration,
                      const CEvent* cancel);

}  // namespace trv
