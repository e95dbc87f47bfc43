/*
 * Builds the text of archive files from the register image and live values: the header line, one
 * data line per archiving instant with a field for each of the kChannelTotal channels, the day's
 * file name, and the schedule check. Texts and channel names come from fixed register blocks and
 * are sanitized so they cannot add fields or lines. A field is filled only when bit 0 of the
 * channel's flags register is set, so every line keeps the same column count.
 */
#include "sim/archive_line.h"

#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace trv::sim {
namespace {

// Index of each fixed-length text within the kTexts block, which holds four slots of
// kTextSlotBytes each.
enum TextSlot { kTimeHeader = 0, kNoData = 1, kTimeout = 2, kPollError = 3 };

// Bytes that would break the line (the field separator, line ends, control bytes) become spaces.
std::string Sanitized(std::string text) {
    // The text ends at its first zero byte, so padding in a register block never reaches the file.
    const auto end = text.find('\0');
    if (end != std::string::npos) text.resize(end);
    for (char& ch : text)
        if (ch == ';' || static_cast<unsigned char>(ch) < 0x20) ch = ' ';
    return text;
}

std::string Text(const DeviceRegisters& image, TextSlot slot) {
    const std::string block = image.BytesOf(regs::kTexts, 4 * regs::kTextSlotBytes);
    return Sanitized(block.substr(slot * regs::kTextSlotBytes, regs::kTextBytes));
}

std::string ChannelName(const DeviceRegisters& image, unsigned c) {
    return Sanitized(image.BytesOf(regs::ChannelBase(c) + regs::kChannelName, regs::kChannelNameBytes));
}

bool Archived(const DeviceRegisters& image, unsigned c) {
    return (image.Get(regs::ChannelBase(c) + regs::kChannelFlags) & 1) != 0;
}

std::string FailureText(const DeviceRegisters& image, const LiveValue& v) {
    char code[8];
    switch (v.state) {
        case kOff: return Text(image, kNoData);
        case kTimeout: return Text(image, kTimeout);
        case kNetError:
            // Only the low byte of the error code is shown, as two capital hex digits: 0x1234
            // gives "E 0x34", seven bytes with the terminating zero, within code.
            std::snprintf(code, sizeof code, "E 0x%02X", v.netError & 0xFF);
            return code;
        default: return Text(image, kPollError);
    }
}

// Widens the raw value by its kind: kInt16 sign-extends the low 16 bits (0xFFFE gives -2), while
// kWord16 keeps them unsigned (65534).
std::int64_t IntegerOf(const LiveValue& v) {
    switch (v.kind) {
        case kInt16: return static_cast<std::int16_t>(v.raw & 0xFFFF);
        case kWord16: return v.raw & 0xFFFF;
        case kInt32: return static_cast<std::int32_t>(v.raw);
        default: return v.raw;
    }
}

}  // namespace

std::string FormatValue(const LiveValue& value, int decimalPoint) {
    char text[64];
    if (value.kind == kFloat32) {
        const float f = std::bit_cast<float>(value.raw);
        // Infinities and NaN alike are written as "nan".
        if (!std::isfinite(f)) return "nan";
        std::snprintf(text, sizeof text, "%.3f", static_cast<double>(f));
    } else {
        std::int64_t v = IntegerOf(value);
        // A decimalPoint of zero or more appends that many zeros; a negative one puts
        // -decimalPoint digits after the point.
        if (decimalPoint >= 0) {
            for (int i = 0; i < decimalPoint; ++i) v *= 10;
            std::snprintf(text, sizeof text, "%" PRId64, v);
        } else {
            std::int64_t scale = 1;
            for (int i = 0; i < -decimalPoint; ++i) scale *= 10;
            const std::int64_t magnitude = v < 0 ? -v : v;
            std::string fraction = std::to_string(magnitude % scale);
            // Left-pads the remainder to -decimalPoint digits: v = -1234 with decimalPoint -2
            // gives scale 100 and "-12.34"; v = 5 with -3 gives fraction "005" and "0.005".
            fraction.insert(0, static_cast<std::size_t>(-decimalPoint) - fraction.size(), '0');
            std::snprintf(text, sizeof text, "%s%" PRId64 ".%s", v < 0 ? "-" : "", magnitude / scale, fraction.c_str());
        }
    }
    std::string out = text;
    for (char& ch : out)
        if (ch == '.') ch = ',';
    return out;
}

std::string ArchiveHeaderLine(const DeviceRegisters& image) {
    std::string line = Text(image, kTimeHeader);
    for (unsigned c = 0; c < regs::kChannelTotal; ++c) {
        line += ';';
        if (Archived(image, c)) line += ChannelName(image, c);
    }
    return line + "\r\n";
}

std::string ArchiveDataLine(const DeviceRegisters& image, const LiveValues& values, CivilSeconds now) {
    const ClockFields t = ToClockFields(now);
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    std::string line = time;
    for (unsigned c = 0; c < regs::kChannelTotal; ++c) {
        line += ';';
        if (!Archived(image, c)) continue;
        const LiveValue& v = values[c];
        // An archived channel without a valid value gets a failure text only when its crash
        // register is nonzero; otherwise its field stays empty.
        if (v.state == kValid) line += FormatValue(v, DecimalPointOf(image, c));
        else if (image.Get(regs::ChannelBase(c) + regs::kChannelCrash) != 0) line += FailureText(image, v);
    }
    return line;
}

std::string ArchiveFileName(CivilSeconds now) {
    const ClockFields t = ToClockFields(now);
    char name[32];
    std::snprintf(name, sizeof name, "%04d-%02d-%02d.csv", t.year, t.month, t.day);
    return name;
}

bool ScheduleAllows(const DeviceRegisters& image, CivilSeconds now) {
    if (image.Get(regs::kSchedule) == 0) return true;
    const ClockFields t = ToClockFields(now);
    // Seconds since midnight; each of the four 7-register schedule records holds an enable byte,
    // then the start and the end as second, minute, hour.
    const int at = t.hour * 3600 + t.minute * 60 + t.second;
    for (unsigned k = 0; k < 4; ++k) {
        const auto r = image.Span(static_cast<std::uint16_t>(regs::kSchedule + 1 + 7 * k), 7);
        if ((r[0] & 0xFF) == 0) continue;
        const int start = (r[3] & 0xFF) * 3600 + (r[2] & 0xFF) * 60 + (r[1] & 0xFF);
        const int end = (r[6] & 0xFF) * 3600 + (r[5] & 0xFF) * 60 + (r[4] & 0xFF);
        // Bounds are inclusive, and a start after the end spans midnight: 22:00:00 to 06:00:00
        // admits 23:00 (82800 >= 79200) but not 12:00 (43200).
        const bool inside = start <= end ? (at >= start && at <= end) : (at >= start || at <= end);
        if (inside) return true;
    }
    return false;
}

}  // namespace trv::sim
