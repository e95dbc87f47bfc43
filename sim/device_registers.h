#pragma once
// The device's holding registers: where every block lies, what may be read or written there, and
// the image of their values.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace trv::sim {

namespace regs {
constexpr std::uint16_t kNet = 0x0000, kNetCount = 3;
constexpr std::uint16_t kArchive = 0x0040, kArchiveCount = 13;
constexpr std::uint16_t kClock = 0x0080, kClockCount = 6;
constexpr std::uint16_t kKey = 0x00C0, kKeyCount = 8;
constexpr std::uint16_t kChannels = 0x0100, kChannelStride = 64, kChannelCount = 31, kChannelTotal = 64;
constexpr std::uint16_t kCurrent = 0x1100, kCurrentCount = 24;
constexpr std::uint16_t kLive = 0x2000, kLiveCount = 192;
constexpr std::uint16_t kState = 0x20C0, kStateCount = 19;
constexpr std::uint16_t kAdjust = 0x3010, kAdjustCount = 5;
constexpr std::uint16_t kSchedule = 0x4000, kScheduleCount = 29;
constexpr std::uint16_t kTexts = 0x4100, kTextsCount = 62;

// Registers inside the blocks that other parts of the simulator read.
constexpr std::uint16_t kNetSpeedCode = kNet + 0, kNetAddress = kNet + 1, kNetResponseDelay = kNet + 2;
constexpr std::uint16_t kArchiveSignatures = kArchive + 11;
constexpr std::uint16_t kChannelFlags = 0, kChannelName = 1, kChannelDecimalPoint = 21, kChannelCrash = 22;
constexpr std::size_t kChannelNameBytes = 32;
constexpr std::size_t kTextSlotBytes = 31, kTextBytes = 30;

constexpr std::uint16_t ChannelBase(unsigned channel) {
    return static_cast<std::uint16_t>(kChannels + kChannelStride * channel);
}
}  // namespace regs

enum class BlockKind { Net, Archive, Clock, Key, Channel, Current, Live, State, Adjust, Schedule, Texts };

struct RegisterBlock {
    BlockKind kind;
    std::uint16_t first;
    std::uint16_t count;
    bool readable;
    bool writable;
};

// The block that holds register `address`, or none. The texts block exists only on firmware above
// 1.44.
std::optional<RegisterBlock> FindBlock(std::uint16_t address, bool textsPresent);

// Speed codes 0..9 and their line speeds in bit/s.
std::optional<unsigned> SpeedOfCode(unsigned code);
std::optional<unsigned> CodeOfSpeed(unsigned bitsPerSecond);

class DeviceRegisters {
public:
    static constexpr std::size_t kSize = regs::kTexts + regs::kTextsCount;

    std::uint16_t Get(std::uint16_t address) const { return values_[address]; }
    void Set(std::uint16_t address, std::uint16_t value) { values_[address] = value; }
    std::span<const std::uint16_t> Span(std::uint16_t first, std::size_t count) const {
        return std::span<const std::uint16_t>(values_).subspan(first, count);
    }

    // Bytes of a register range, each register high byte first (the device's texts).
    std::string BytesOf(std::uint16_t first, std::size_t byteCount) const;
    // Stores bytes into registers from `first`, high byte first, zero-padding the last register.
    void SetBytes(std::uint16_t first, std::string_view bytes);

    void SetFloat(std::uint16_t first, float value);

    // The signature key as the device holds it: register i carries key byte 2i in its low byte and
    // key byte 2i + 1 in its high byte (the device reads the key as little-endian words).
    std::array<std::uint8_t, 16> SignatureKey() const;

private:
    std::array<std::uint16_t, kSize> values_{};
};

}  // namespace trv::sim
