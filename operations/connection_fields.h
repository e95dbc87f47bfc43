#pragma once
// The rules of the communication panel, apart from its widgets: the checks of its typed-in
// fields, which fields show the modified colour, its statistics and current-connection texts, and
// what saving the network parameters writes and keeps.
//
// The network parameters in the configuration (port_speed, device_address, call_delay) are both
// what the PC uses to talk to the device and the device copy the modified colour compares with,
// valid once NetParamsCopyValid is set.

#include <cstddef>
#include <cstdint>
#include <string>

#include "link/bus_error.h"
#include "link/modbus_helper.h"
#include "operations/field_check.h"
#include "protocol/records/device_records.h"
#include "settings/configuration.h"

namespace trv {

enum class EConnectionField { Address, Delay, Phone, ModemDelay, RepeatCount };

struct SConnectionFieldRule {
    std::size_t maxLength;  // characters the field takes
    SFieldCheck check;
};

const SConnectionFieldRule& ConnectionFieldRule(EConnectionField field);

// The panel's values as shown (the typed texts as typed).
struct SConnectionFields {
    std::int32_t speedCode = 3;
    std::string address = "16";
    std::string delay = "1";
    std::string phone;
    std::string modemDelay = "1000";
    std::string repeatCount = "4";
};

// Fields with the modified colour. Speed, address and delay: while the device copy is not valid
// or they differ from it; phone number, modem delay and repeat count: while they differ from
// their stored values.
struct SConnectionMarks {
    bool speed = false, address = false, delay = false;
    bool phone = false, modemDelay = false, repeatCount = false;
    bool operator==(const SConnectionMarks&) const = default;
};

SConnectionMarks ConnectionMarks(const SConnectionFields& shown, const CConfigurationData& configuration);

// The panel's fields from the configuration.
SConnectionFields ConnectionFieldsOf(const CConfigurationData& configuration);

// The network parameters a save takes from the fields.
SNetParameters NetParametersOf(const SConnectionFields& shown);

// "Packets: n\nErrors: m (p.pp%)", the percentage 0 before the first request.
std::string StatisticsText(const SLinkStatistics& statistics);

// "port (RS-232)  9600-8-1-None": the configured port, the connection kind, its speed (port_speed
// direct, modem_baud_rate over a modem) and the fixed 8 data bits, 1 stop bit, no parity.
std::string CurrentConnectionText(const CConfigurationData& configuration);

// Whether a save must write the network parameters to the device: while the device copy is not
// valid, or when the address, the delay or (on a direct connection) the speed changed.
bool NetWriteNeeded(const SNetParameters& before, const SNetParameters& after, bool copyValid,
                    ConnectionMode mode);

// How a write of the network parameters ended for the save that made it.
enum class ENetWriteOutcome {
    Complete,  // written and answered: the device copy is valid
    TimedOut,  // no answer (bus time-out, modem fine or silent): most likely written at the new
               // speed or address, so the new values are kept, but the copy is not known valid
    Undone,    // cancelled or refused: the old values are put back and the new speed not applied
};

ENetWriteOutcome NetWriteOutcome(bool cancelled, bool failed, BusError bus, ModemError modem);

}  // namespace trv
