#pragma once
// Reads and writes of holding registers (functions 0x03 and 0x10) on the register image.
//
// A request must lie inside one block; reading a write-only block, writing a read-only one, or
// touching registers outside every block is answered with exception 2. Reads bring the running
// parts (clock, live values, state) up to date first. Writes are checked where a bad value would
// leave the device unusable (speed code, slave address, an impossible date: exception 3) and are
// otherwise stored as sent, so that later reads return them; writes to blocks named as ignored are
// acknowledged and dropped.

#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <span>
#include <utility>

#include "sim/bytes.h"
#include "sim/device_clock.h"
#include "sim/device_registers.h"
#include "sim/modbus_exception.h"

namespace trv::sim {

constexpr std::uint16_t kMaxReadRegisters = 125;
constexpr std::uint16_t kMaxWriteRegisters = 123;

class RegisterService {
public:
    // statusFlags gives the state block's status flags at the moment of a read.
    RegisterService(DeviceRegisters& image, DeviceClock& clock, bool textsPresent,
                    const std::array<std::uint8_t, 32>& memorySignature, std::function<std::uint16_t()> statusFlags);

    // Appends 2 x count bytes to data on success. adjusting is set when the read started an
    // adjustment of the current inputs (the answer then comes only when it is done).
    Exception Read(std::uint16_t first, std::uint16_t count, Bytes& data, bool& adjusting);
    Exception Write(std::uint16_t first, std::span<const std::uint16_t> values);

    // Writes to these blocks are answered as done but store nothing (a fault on purpose).
    void IgnoreWritesTo(std::set<BlockKind> kinds) { ignoredWrites_ = std::move(kinds); }

    // Brings clock, live values and state into the image (for a state dump).
    void Refresh();

    bool TextsPresent() const { return textsPresent_; }

private:
    std::optional<RegisterBlock> BlockOf(std::uint16_t first, std::size_t count) const;
    void RefreshBlock(BlockKind kind);
    Exception CheckWrite(const RegisterBlock& block, std::span<const std::uint16_t> merged);

    DeviceRegisters& image_;
    DeviceClock& clock_;
    bool textsPresent_;
    std::array<std::uint8_t, 32> memorySignature_;
    std::function<std::uint16_t()> statusFlags_;
    std::set<BlockKind> ignoredWrites_;
};

}  // namespace trv::sim
