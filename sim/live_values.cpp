/*
 * Derives the value each channel would report from the register image and the device clock, and
 * packs the results into the live-values block. ComputeLiveValues reads each channel's protocol,
 * data type and flags and picks the value kind. It also gives the channel a fault state fixed by
 * its index and, for valid channels, a sine-wave value that RawOf turns into raw form using
 * DecimalPointOf. StoreLiveValues then writes three registers per channel.
 */
#include "sim/live_values.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace trv::sim {
namespace {

// Data types pair up as 0/5, 1/6, 2/7/10 and 3/8/11; every other type, and any protocol from 3 up,
// gives a float.
int KindOfDataType(unsigned dataType, unsigned protocol) {
    if (protocol >= 3) return kFloat32;  // the current inputs measure in physical units
    switch (dataType) {
        case 0: case 5: return kInt16;
        case 1: case 6: return kWord16;
        case 2: case 7: case 10: return kInt32;
        case 3: case 8: case 11: return kDword32;
        default: return kFloat32;
    }
}

// Channels 5, 21, 37, 53 time out, 9, 25, 41, 57 show a network error, 13 an overload, 20 an open
// circuit; this applies only to channels that are in use.
int FaultStateOf(unsigned c) {
    if (c % 16 == 5) return kTimeout;
    if (c % 16 == 9) return kNetError;
    if (c == 13) return kOverload;
    if (c == 20) return kBreak;
    return kValid;
}

// Integer kinds hold the value divided by 10^point and rounded, so 53.7 with point -1 gives 537;
// the result is clamped to the kind's range, and unsigned kinds take the magnitude.
std::uint32_t RawOf(double value, int kind, int decimalPoint) {
    if (kind == kFloat32) return std::bit_cast<std::uint32_t>(static_cast<float>(value));
    const double scaled = std::round(value / std::pow(10.0, decimalPoint));
    switch (kind) {
        case kInt16:
            return static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp(scaled, -32768.0, 32767.0)));
        case kWord16: return static_cast<std::uint16_t>(std::clamp(std::fabs(scaled), 0.0, 65535.0));
        case kInt32:
            return static_cast<std::uint32_t>(static_cast<std::int32_t>(std::clamp(scaled, -2147483648.0, 2147483647.0)));
        default: return static_cast<std::uint32_t>(std::clamp(std::fabs(scaled), 0.0, 4294967295.0));
    }
}

}  // namespace

int DecimalPointOf(const DeviceRegisters& image, unsigned channel) {
    // Read as signed, so 0xFFFD gives -3 before the clamp.
    const auto p = static_cast<std::int16_t>(image.Get(regs::ChannelBase(channel) + regs::kChannelDecimalPoint));
    return std::clamp<int>(p, -5, 5);
}

LiveValues ComputeLiveValues(const DeviceRegisters& image, CivilSeconds now) {
    LiveValues values;
    for (unsigned c = 0; c < values.size(); ++c) {
        const std::uint16_t b = regs::ChannelBase(c);
        LiveValue& v = values[c];
        v.kind = KindOfDataType(image.Get(b + 20) & 0xFF, image.Get(b + 17) & 0xFF);
        if ((image.Get(b + regs::kChannelFlags) & 2) == 0) {
            v.state = kOff;
            continue;
        }
        v.state = FaultStateOf(c);
        // The code is (7·c) mod 16, so channel 9 gets 63 mod 16 = 15.
        if (v.state == kNetError) v.netError = static_cast<int>((c * 7) % 16);
        if (v.state != kValid) continue;
        // Ten-minute waves around a level of its own for each channel; every eleventh one negative.
        const double level = (c % 11 == 3 ? -1.0 : 1.0) * (50.0 + 15.0 * c);
        const double swing = 2.0 + c % 9;
        const double phase = 2.0 * std::numbers::pi * static_cast<double>(now % 600) / 600.0 + c;
        v.raw = RawOf(level + swing * std::sin(phase), v.kind, DecimalPointOf(image, c));
    }
    return values;
}

void StoreLiveValues(const LiveValues& values, DeviceRegisters& image) {
    for (unsigned c = 0; c < values.size(); ++c) {
        const LiveValue& v = values[c];
        const auto a = static_cast<std::uint16_t>(regs::kLive + 3 * c);
        // First register: bits 8 to 11 network error, 4 to 7 kind, 0 to 3 state; then the high and
        // low halves of raw. Off channels store their kind with raw 0.
        const auto byte1 = static_cast<std::uint16_t>(((v.kind & 0x0F) << 4) | (v.state & 0x0F));
        image.Set(a, static_cast<std::uint16_t>(((v.netError & 0x0F) << 8) | byte1));
        image.Set(a + 1, static_cast<std::uint16_t>(v.raw >> 16));
        image.Set(a + 2, static_cast<std::uint16_t>(v.raw & 0xFFFF));
    }
}

}  // namespace trv::sim
