#pragma once
// The Modbus RTU CRC-16 (reflected polynomial 0xA001, initial value 0xFFFF, no final XOR; sent
// low byte first) and the framing rule of the link: every frame the tool transmits has an odd
// length, an even one gets a 0x00 byte after its CRC.

#include <cstddef>
#include <cstdint>
#include <span>

namespace trv {

std::uint16_t ModbusCrc16(std::span<const std::uint8_t> bytes);

// Appends the CRC of frame[0, length) and, when the result is even in length, the padding byte.
// frame must have room for 3 more bytes. Returns the length to transmit.
std::size_t FinishRequestFrame(std::span<std::uint8_t> frame, std::size_t length);

}  // namespace trv
