/*
 * Turns a channel's live entry into text or a number. LiveValueText maps each state to its
 * translated message and, for state 0, asks LiveNumericValue, which needs the device copy's
 * decimal point and hands the raw bits to RawValue; TrimmedNumberText prints the result.
 */
#include "editing/live_value_text.h"

#include <bit>
#include <cmath>

#include "settings/configuration.h"
#include "settings/localization.h"
#include "settings/text_format.h"

namespace trv {
namespace {

// The device names no constant for it: the value of a channel it could not determine.
constexpr std::int32_t kStateUndefined = -1;

enum class EValueKind : std::int32_t { Signed16 = 0, Unsigned16 = 1, Signed32 = 2, Unsigned32 = 3, Float = 4 };

// The raw bits as the value kind says; none for a kind the device does not define.
std::optional<double> RawValue(const SChannelOperationalParameters& entry, std::int16_t decimalPoint) {
    double value = 0;
    switch (static_cast<EValueKind>(entry.valueType)) {
        // Only the low 16 bits count, read as two's complement: a value of 0x0000FFFF gives -1.
        case EValueKind::Signed16: value = static_cast<std::int16_t>(entry.value & 0xFFFFu); break;
        case EValueKind::Unsigned16: value = static_cast<std::uint16_t>(entry.value & 0xFFFFu); break;
        case EValueKind::Signed32: value = static_cast<std::int32_t>(entry.value); break;
        case EValueKind::Unsigned32: value = entry.value; break;
        // A float is returned as sent, without the decimal-point scaling the integer kinds get.
        case EValueKind::Float: return std::bit_cast<float>(entry.value);
        default: return std::nullopt;
    }
    // Scales by ten to the power of the decimal point: a raw 125 with decimal point -1 gives 12.5;
    // 0 skips the pow call.
    return decimalPoint == 0 ? value : value * std::pow(10.0, decimalPoint);
}

}  // namespace

std::string TrimmedNumberText(double value) {
    // %f keeps six decimals: 12.500000 loses its zeros to 12.5, and 3.000000 becomes "3.", whose
    // bare point goes next; a text without a point, such as inf or nan, is returned untouched.
    std::string text = FormatText("%f", value);
    if (text.find('.') == std::string::npos) return text;
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
}

std::string LiveValueText(const SChannelOperationalParameters& entry, std::optional<std::int16_t> decimalPoint) {
    switch (entry.state) {
        case kStateUndefined: return Tr("IDS_CHANNEL_STATE_UNDEFINED");
        case channel_state::kOff: return Tr("IDS_CHANNEL_STATE_OFF");
        case channel_state::kTimeout: return Tr("IDS_CHANNEL_STATE_TIMEOUT");
        case channel_state::kOverload: return Tr("IDS_CHANNEL_STATE_OVERLOAD");
        case channel_state::kBreak: return Tr("IDS_CHANNEL_STATE_BREAK");
        case channel_state::kNetworkError: return FormatText("%s: %d", Tr("IDS_NET_ERROR"), entry.networkErrorCode);
        case channel_state::kValid: {
            // A valid state without a decimal point cannot be scaled, so the page says the
            // multiplier is unknown instead of showing a number.
            if (!decimalPoint) return Tr("IDS_MULTIPLIER_UKNOWN");
            const std::optional<double> value = LiveNumericValue(entry, decimalPoint);
            return value ? TrimmedNumberText(*value) : std::string();
        }
        default: return {};
    }
}

std::optional<double> LiveNumericValue(const SChannelOperationalParameters& entry,
                                       std::optional<std::int16_t> decimalPoint) {
    if (entry.state != channel_state::kValid || !decimalPoint) return std::nullopt;
    return RawValue(entry, *decimalPoint);
}

std::optional<std::int16_t> DeviceCopyDecimalPoint(const CConfigurationData& configuration, std::size_t channel) {
    // A channel index beyond either container is treated like an invalid copy rather than read.
    if (channel >= configuration.ChannelCopyValid.size() || channel >= configuration.channels.size() ||
        !configuration.ChannelCopyValid[channel])
        return std::nullopt;
    return configuration.channels[channel].format_float_digits;
}

}  // namespace trv
