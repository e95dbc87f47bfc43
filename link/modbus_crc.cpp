/*
 * Computes the Modbus CRC-16 through a 256-entry table that is built lazily from the reflected
 * polynomial. It also finishes outgoing frames by appending that CRC and, when the length would be
 * even, a padding byte.
 */
#include "link/modbus_crc.h"

#include <array>

namespace trv {
namespace {

// Built once, on first use.
const std::array<std::uint16_t, 256>& CrcTable() {
    static const std::array<std::uint16_t, 256> table = [] {
        std::array<std::uint16_t, 256> t{};
        for (unsigned i = 0; i < 256; ++i) {
            std::uint16_t crc = static_cast<std::uint16_t>(i);
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
            t[i] = crc;
        }
        return t;
    }();
    return table;
}

}  // namespace

std::uint16_t ModbusCrc16(std::span<const std::uint8_t> bytes) {
    const auto& table = CrcTable();
    std::uint16_t crc = 0xFFFF;
    // Each byte takes one table step: the low byte of crc XOR the data byte picks the entry, which
    // is XORed with the high byte shifted down.
    for (std::uint8_t b : bytes) crc = static_cast<std::uint16_t>((crc >> 8) ^ table[(crc ^ b) & 0xFF]);
    return crc;
}

std::size_t FinishRequestFrame(std::span<std::uint8_t> frame, std::size_t length) {
    const std::uint16_t crc = ModbusCrc16(frame.first(length));
    frame[length++] = static_cast<std::uint8_t>(crc & 0xFF);
    frame[length++] = static_cast<std::uint8_t>(crc >> 8);
    // Example: a read-holding-registers head of 6 bytes plus the 2 CRC bytes makes 8, so a 0x00 is
    // appended and 9 bytes are sent.
    if (length % 2 == 0) frame[length++] = 0x00;
    return length;
}

}  // namespace trv
