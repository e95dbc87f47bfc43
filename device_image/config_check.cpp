/*
 * Checks a configuration's values against the ranges of their fields and reports the first one
 * outside them. FindInvalidValue walks the blocks in file order: the scalar settings, then each
 * archive channel, each current input and each schedule range. It returns as soon as a check finds
 * a bad value, so later blocks are not looked at. Integer fields go through one table-driven
 * helper that names the element and prints its value; floating-point fields are only checked for
 * being finite, and times against clock limits.
 */
#include "device_image/config_check.h"

#include <cmath>
#include <vector>

#include "settings/text_format.h"

namespace trv {
namespace {

// The widest value a 16-bit register holds; a channel field above it is refused rather than sent.
constexpr long long kMax16 = 65535;
constexpr int kLastSpeedCode = 9;
constexpr int kLastProtocol = 6;   // current input 4
constexpr int kLastDataType = 12;  // FLOAT32 middle-endian

// One field to check. The value is widened to long long so signed and unsigned fields compare
// alike, and both bounds are inclusive.
struct SLimit {
    std::string element;
    long long value;
    long long low, high;
};

// Returns the first entry, in list order, whose value lies outside [low, high]; device_address 0,
// for example, gives {"device_address", "0"}.
std::optional<SInvalidValue> FirstOutside(const std::vector<SLimit>& limits) {
    for (const SLimit& l : limits)
        if (l.value < l.low || l.value > l.high) return SInvalidValue{l.element, std::to_string(l.value)};
    return std::nullopt;
}

// Names an element of a repeated block with a 1-based index: list "archiving_channel", n 2 and
// field "protocol" give "archiving_channel[3]/protocol".
std::string Element(const char* list, std::size_t n, const char* field) {
    return FormatText("%s[%u]/%s", list, static_cast<unsigned>(n + 1), field);
}

std::optional<SInvalidValue> CheckScalars(const CConfigurationData& c) {
    return FirstOutside({
        {"port_speed", c.port_speed, 0, kLastSpeedCode},
        {"device_address", c.device_address, 1, 247},
        {"port_speed_arch", c.port_speed_arch, 0, kLastSpeedCode},
        {"device_address_arch", c.device_address_arch, 1, 247},
        {"stop_bits_count", c.stop_bits_count, 0, 1},
        {"parity", c.parity, 0, 2},
        {"mode", c.mode, 0, 3},
        {"overflow_behavior", c.overflow_behavior, 0, 1},
        {"clock_correction", c.clock_correction, -32768, 32767},
    });
}

std::optional<SInvalidValue> CheckChannel(const CChanelData& ch, std::size_t n) {
    const auto e = [n](const char* field) { return Element("archiving_channel", n, field); };
    if (auto bad = FirstOutside({
            {e("protocol"), ch.protocol, 0, kLastProtocol},
            {e("net_address"), ch.net_address, 0, kMax16},
            {e("delay"), ch.delay, 0, kMax16},
            {e("datatype"), ch.datatype, 0, kLastDataType},
            {e("function"), ch.function, 0, 1},
            {e("register_address"), ch.register_address, 0, kMax16},
            {e("chain"), ch.chain, 0, kMax16},
            {e("address_length"), ch.address_length, 0, 1},
            {e("hash"), ch.hash, 0, kMax16},
            {e("index"), ch.index, 0, kMax16},
        }))
        return bad;
    // The bound has no range of its own; only NaN and infinities are refused.
    if (!std::isfinite(ch.bound)) return SInvalidValue{e("bound"), std::to_string(ch.bound)};
    return std::nullopt;
}

std::optional<SInvalidValue> CheckCurrentInput(const CCurrentChannelData& in, std::size_t k) {
    const auto e = [k](const char* field) { return Element("current_channel", k, field); };
    if (in.meter_range < 0 || in.meter_range > 2)
        return SInvalidValue{e("meter_range"), std::to_string(in.meter_range)};
    if (!std::isfinite(in.min_phisical)) return SInvalidValue{e("min_phisical"), std::to_string(in.min_phisical)};
    if (!std::isfinite(in.max_phisical)) return SInvalidValue{e("max_phisical"), std::to_string(in.max_phisical)};
    return std::nullopt;
}

// The parts are unsigned, so only upper limits need checking; 25:61:0 is reported as "25:61:0",
// without zero padding.
std::optional<SInvalidValue> CheckTime(std::string element, unsigned h, unsigned m, unsigned s) {
    if (h <= 23 && m <= 59 && s <= 59) return std::nullopt;
    return SInvalidValue{std::move(element), FormatText("%u:%u:%u", h, m, s)};
}

std::optional<SInvalidValue> CheckSchedule(const CArchivingScheduleParameters& schedule) {
    for (std::size_t k = 0; k < schedule.ranges.size(); ++k) {
        const SScheduleRange& r = schedule.ranges[k];
        if (auto bad = CheckTime(Element("range", k, "start"), r.startHour, r.startMinute, r.startSecond)) return bad;
        if (auto bad = CheckTime(Element("range", k, "end"), r.endHour, r.endMinute, r.endSecond)) return bad;
    }
    return std::nullopt;
}

}  // namespace

std::optional<SInvalidValue> FindInvalidValue(const CConfigurationData& c) {
    if (auto bad = CheckScalars(c)) return bad;
    for (std::size_t n = 0; n < c.channels.size(); ++n)
        if (auto bad = CheckChannel(c.channels[n], n)) return bad;
    for (std::size_t k = 0; k < c.currentChannels.size(); ++k)
        if (auto bad = CheckCurrentInput(c.currentChannels[k], k)) return bad;
    // Empty channel, current input or range lists pass; the schedule comes last, so its result
    // decides once everything before it fits.
    return CheckSchedule(c.schedule);
}

}  // namespace trv
