#pragma once
// The fastest a card file can cross the serial line: one read-next exchange per chunk of 246
// bytes, both frames at 10 bits per byte (start bit, 8 data bits, stop bit), plus the device's
// response delay between the request and its answer.

#include <cstdint>

#include "protocol/records/device_records.h"

namespace trv::bench {

// Address, function 0x47, sub-function 4, byte count, 4 offset bytes and the CRC make 10 bytes;
// every frame the tool sends has an odd length, so one padding byte follows.
inline constexpr unsigned kReadNextRequestBytes = 11;
// Address, function, sub-function, byte count, the 4-byte offset echo, a full chunk and the CRC.
inline constexpr unsigned kReadNextAnswerBytes = 4 + 4 + static_cast<unsigned>(kCardChunkSize) + 2;
inline constexpr unsigned kLineBitsPerByte = 10;

// Milliseconds one full chunk takes at best.
inline double ChunkCeilingMs(std::uint32_t bitsPerSecond, unsigned responseDelayMs) {
    const double bits = (kReadNextRequestBytes + kReadNextAnswerBytes) * kLineBitsPerByte;
    return bits * 1000.0 / bitsPerSecond + responseDelayMs;
}

// Card bytes per second at best.
inline double CeilingBytesPerSecond(std::uint32_t bitsPerSecond, unsigned responseDelayMs) {
    return static_cast<double>(kCardChunkSize) * 1000.0 / ChunkCeilingMs(bitsPerSecond, responseDelayMs);
}

}  // namespace trv::bench
