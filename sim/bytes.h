#pragma once
// Big-endian helpers for the device's registers and frames: 16- and 32-bit values travel high byte
// (and high word) first.

#include <cstdint>
#include <span>
#include <vector>

namespace trv::sim {

using Bytes = std::vector<std::uint8_t>;

inline std::uint16_t Get16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
}

inline std::uint32_t Get32(std::span<const std::uint8_t> b, std::size_t at) {
    return (static_cast<std::uint32_t>(Get16(b, at)) << 16) | Get16(b, at + 2);
}

inline void Put16(Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
}

inline void Put32(Bytes& out, std::uint32_t v) {
    Put16(out, static_cast<std::uint16_t>(v >> 16));
    Put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
}

}  // namespace trv::sim
