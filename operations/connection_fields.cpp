/*
 * Backs the communication panel's rules with a fixed table of field checks indexed by
 * EConnectionField, and with conversions between the configuration and the shown texts. It also
 * holds the small decisions a save of the network parameters needs. ConnectionFieldsOf turns
 * stored numbers into texts, and ConnectionMarks and NetParametersOf parse them back with
 * FieldNumber.
 */
#include "operations/connection_fields.h"

#include <array>

#include "settings/localization.h"
#include "settings/text_format.h"

namespace trv {
namespace {

constexpr std::string_view kDigits = R"(^\d+$)";

// The entries must stay in the order of EConnectionField's enumerators, because
// ConnectionFieldRule indexes this array by the cast value. Each entry gives the field's length,
// then its pattern and numeric bounds. The phone rule allows one optional leading plus before the
// digits and carries its own error text key.
constexpr std::array<SConnectionFieldRule, 5> kRules = {{
    {3, {kDigits, 1, 247}},                                     // address
    {3, {kDigits, 0, 255}},                                     // delay
    {16, {R"(^\+?\d+$)", 0, 0, 0, "IDS_FORMAT_ERROR_PHONE"}},  // phone number
    {5, {kDigits, 0, 10000}},                                   // modem delay, ms
    {2, {kDigits, 4, 99}},                                      // repeat count
}};

std::string Number(std::int64_t value) { return std::to_string(value); }

}  // namespace

const SConnectionFieldRule& ConnectionFieldRule(EConnectionField field) {
    // There is no bounds check, so the field must be one of the five enumerators.
    return kRules[static_cast<std::size_t>(field)];
}

SConnectionFields ConnectionFieldsOf(const CConfigurationData& c) {
    return {c.port_speed,     Number(c.device_address), Number(c.call_delay), c.phone_number,
            Number(c.modem_delay), Number(c.modem_repeat_count)};
}

SConnectionMarks ConnectionMarks(const SConnectionFields& shown, const CConfigurationData& c) {
    // While the device copy is not valid, speed, address and delay are always marked. The other
    // three fields are compared only with their stored values.
    const bool copyInvalid = !c.NetParamsCopyValid;
    return {
        .speed = copyInvalid || shown.speedCode != c.port_speed,
        .address = copyInvalid || FieldNumber(shown.address) != c.device_address,
        .delay = copyInvalid || FieldNumber(shown.delay) != c.call_delay,
        .phone = shown.phone != c.phone_number,
        .modemDelay = FieldNumber(shown.modemDelay) != c.modem_delay,
        .repeatCount = FieldNumber(shown.repeatCount) != c.modem_repeat_count,
    };
}

SNetParameters NetParametersOf(const SConnectionFields& shown) {
    return {static_cast<std::uint32_t>(shown.speedCode), FieldNumber(shown.address), FieldNumber(shown.delay)};
}

std::string StatisticsText(const SLinkStatistics& s) {
    // With no requests the percentage is 0 rather than a division by zero; 3 failures in 200
    // requests print 1.50%.
    const double percent = s.requests == 0 ? 0.0 : s.failures * 100.0 / s.requests;
    return FormatText("%s: %u\n%s: %u (%.2f%%)", Tr("IDS_PACKAGE_COUNT"), s.requests, Tr("IDS_ERROR_COUNT"),
                      s.failures, percent);
}

std::string CurrentConnectionText(const CConfigurationData& c) {
    // Only connection_type 1 counts as direct; any other value takes the modem baud rate.
    const bool direct = c.connection_type == 1;
    const std::uint32_t rate =
        BaudRateOfSpeedCode(static_cast<std::uint32_t>(direct ? c.port_speed : c.modem_baud_rate));
    return FormatText("%s (%s)  %d-%d-%d-%s", c.com_port, Tr(direct ? "IDS_RS_232" : "IDS_MODEM"), rate, 8, 1,
                      Tr("IDS_PARITY_NONE"));
}

bool NetWriteNeeded(const SNetParameters& before, const SNetParameters& after, bool copyValid,
                    ConnectionMode mode) {
    // A speed change forces a write only on a direct connection.
    return !copyValid || after.responseDelay != before.responseDelay ||
           after.deviceAddress != before.deviceAddress ||
           (mode == ConnectionMode::Direct && after.speedCode != before.speedCode);
}

ENetWriteOutcome NetWriteOutcome(bool cancelled, bool failed, BusError bus, ModemError modem) {
    // A cancel decides the outcome even when the write also failed.
    if (cancelled) return ENetWriteOutcome::Undone;
    if (!failed) return ENetWriteOutcome::Complete;
    // Only a bus time-out with the modem reporting None or Timeout counts as TimedOut. Any other
    // failure is Undone.
    const bool silent = bus == BusError::Timeout && (modem == ModemError::None || modem == ModemError::Timeout);
    return silent ? ENetWriteOutcome::TimedOut : ENetWriteOutcome::Undone;
}

}  // namespace trv
