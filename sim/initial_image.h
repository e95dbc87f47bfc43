#pragma once
// The register image the simulated device starts with: plausible, varied contents in every block
// (channel names in Latin and Cyrillic, every protocol, data type and decimal point position), with
// the common parameters and channel 2 as the recorded real device holds them.

#include <cstdint>

#include "sim/device_registers.h"

namespace trv::sim {

void FillInitialImage(DeviceRegisters& image, unsigned speedCode, std::uint8_t address);

}  // namespace trv::sim
