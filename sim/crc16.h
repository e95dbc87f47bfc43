#pragma once
// CRC-16 of Modbus RTU (reflected polynomial 0xA001, initial value 0xFFFF); the low byte travels
// first. The simulator keeps its own copy so that it shares no framing code with the client.

#include <cstdint>
#include <span>

#include "sim/bytes.h"

namespace trv::sim {

std::uint16_t Crc16(std::span<const std::uint8_t> bytes);

// Appends the CRC of the frame, low byte first.
void AppendCrc(Bytes& frame);

// True when the frame is at least 3 bytes long and its last two bytes are the CRC of the rest.
bool CrcMatches(std::span<const std::uint8_t> frame);

}  // namespace trv::sim
