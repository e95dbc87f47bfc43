#pragma once
// The live values of the 64 channels: what the device would have polled from its instruments at a
// given moment. Channels that are not in use are off; a few channels in use show a time-out, an
// overload, an open circuit or a network error; the others carry values that drift slowly with the
// device clock, in the value kind that the channel's data type gives and scaled by its decimal point.

#include <array>
#include <cstdint>

#include "sim/device_clock.h"
#include "sim/device_registers.h"

namespace trv::sim {

enum LiveState : int { kValid = 0, kOff = 1, kTimeout = 2, kOverload = 3, kBreak = 4, kNetError = 5 };
enum ValueKind : int { kInt16 = 0, kWord16 = 1, kInt32 = 2, kDword32 = 3, kFloat32 = 4 };

struct LiveValue {
    int state = kOff;
    int kind = kInt16;
    int netError = 0;
    std::uint32_t raw = 0;  // 16-bit kinds in the low half
};

using LiveValues = std::array<LiveValue, regs::kChannelTotal>;

LiveValues ComputeLiveValues(const DeviceRegisters& image, CivilSeconds now);

// Writes the values into the live-values block, three registers per channel.
void StoreLiveValues(const LiveValues& values, DeviceRegisters& image);

// The decimal point position of a channel, limited to -5..5.
int DecimalPointOf(const DeviceRegisters& image, unsigned channel);

}  // namespace trv::sim
