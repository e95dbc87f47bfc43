/*
 * Builds the error line from the bus and modem error texts, each looked up through the
 * localization.
 */
#include "protocol/bus_report_text.h"

#include "link/bus_error.h"
#include "settings/localization.h"

namespace trv {
namespace {

std::string TextOf(STextRef ref) {
    // An empty key means the code has no message, which gives empty text.
    if (ref.key.empty()) return {};
    return GetLocalization()->GetText(ref.key, static_cast<std::uint16_t>(ref.id));
}

}  // namespace

std::string BusReportText(BusError busError, ModemError modemError) {
    std::string text = TextOf(BusErrorText(busError));
    const std::string modem = TextOf(ModemErrorText(modemError));
    if (!modem.empty()) {
        if (!text.empty()) text += ", ";
        text += modem;
    }
    return text;
}

}  // namespace trv
