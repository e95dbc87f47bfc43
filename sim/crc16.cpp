/*
 * Computes the Modbus RTU CRC with a 256-entry table built at compile time, then appends it to
 * outgoing frames or checks it on incoming ones.
 */
#include "sim/crc16.h"

#include <array>

namespace trv::sim {
namespace {

// Each table entry is the CRC remainder of one byte value after eight shift-and-xor steps. This
// lets Crc16 handle a whole byte in one lookup.
constexpr std::array<std::uint16_t, 256> MakeTable() {
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        std::uint16_t crc = static_cast<std::uint16_t>(i);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : static_cast<std::uint16_t>(crc >> 1);
        table[i] = crc;
    }
    return table;
}

constexpr auto kTable = MakeTable();

}  // namespace

std::uint16_t Crc16(std::span<const std::uint8_t> bytes) {
    std::uint16_t crc = 0xFFFF;
    // The table is indexed by the low byte of the running CRC xored with the input byte, and the
    // high byte shifts down.
    for (std::uint8_t b : bytes) crc = static_cast<std::uint16_t>((crc >> 8) ^ kTable[(crc ^ b) & 0xFF]);
    return crc;
}

void AppendCrc(Bytes& frame) {
    const std::uint16_t crc = Crc16(frame);
    frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<std::uint8_t>(crc >> 8));
}

bool CrcMatches(std::span<const std::uint8_t> frame) {
    // Three bytes is the least that holds one payload byte and the two CRC bytes.
    if (frame.size() < 3) return false;
    const std::uint16_t crc = Crc16(frame.first(frame.size() - 2));
    return frame[frame.size() - 2] == (crc & 0xFF) && frame[frame.size() - 1] == (crc >> 8);
}

}  // namespace trv::sim
