#pragma once
// Configuring the link after the connection settings changed (port name, connection kind,
// speeds, delays, repeat count): the steps the communication panel takes, in their order.
//
// 1. ChangePort when asked (the name changed, or a connection is being opened).
// Only while the port is then open:
// 2. line settings 8N1, binary, DTR and RTS on, at the speed of the connection kind;
// 3. SetSettings without time-outs, the time-outs derived from the line settings;
// 4. the response delay (call_delay) added to ReadTotalTimeoutConstant;
// 5. direct: direct mode, Modbus retry count 2;
//    modem: modem mode, retry count modem_repeat_count, ReadIntervalTimeout doubled, the modem
//    delay added to ReadTotalTimeoutConstant;
//    then SetTimeouts;
// 6. WM_CURRENT_DEVICE_TEXT posted to the main window.
// Dialling (modem mode, a connection being opened, a number set) is the caller's next step: it
// waits 1000 ms and runs the modem connect operation (modem_connect.h).

#include <cstdint>
#include <string>

#include "link/modbus_helper.h"

namespace trv {

struct SLinkConfiguration {
    std::string portName;
    bool changePort = false;
    ConnectionMode mode = ConnectionMode::Direct;
    std::uint32_t baudRate = 9600;       // port_speed (direct) or modem_baud_rate (modem), bit/s
    std::uint32_t callDelayMs = 0;       // call_delay
    std::uint32_t modemDelayMs = 1000;   // modem_delay
    unsigned modemRepeatCount = 4;       // modem_repeat_count
};

inline constexpr unsigned kDirectRetryCount = 2;

// False when the port is not open afterwards (steps 2 to 6 were skipped) or a step failed.
bool ConfigureLink(CModBusHelper& session, const SLinkConfiguration& configuration);

}  // namespace trv
