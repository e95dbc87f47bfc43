/*
 * Maps a register address to the block that holds it and to that block's access rights, converts
 * line speeds to and from their codes, and packs text, floats and the signature key into the flat
 * register image that DeviceRegisters keeps.
 */
#include "sim/device_registers.h"

#include <bit>
#include <cstring>

namespace trv::sim {
namespace {

// The index in this table is the speed code: CodeOfSpeed(9600) gives 3 and SpeedOfCode(3) gives
// 9600.
constexpr std::array<unsigned, 10> kSpeeds = {1200, 2400, 4800, 9600, 14400, 19200, 28800, 38400, 57600, 115200};

}  // namespace

std::optional<RegisterBlock> FindBlock(std::uint16_t address, bool textsPresent) {
    using namespace regs;
    const auto in = [address](std::uint16_t first, std::uint16_t count) {
        return address >= first && address < first + count;
    };
    if (in(kNet, kNetCount)) return RegisterBlock{BlockKind::Net, kNet, kNetCount, true, true};
    if (in(kArchive, kArchiveCount)) return RegisterBlock{BlockKind::Archive, kArchive, kArchiveCount, true, true};
    if (in(kClock, kClockCount)) return RegisterBlock{BlockKind::Clock, kClock, kClockCount, true, true};
    // The key block accepts writes but not reads.
    if (in(kKey, kKeyCount)) return RegisterBlock{BlockKind::Key, kKey, kKeyCount, false, true};
    if (address >= kChannels && address < ChannelBase(kChannelTotal)) {
        // Rounds the address down to its channel's base. For 0x0145 the offset 69 mod 64 is 5,
        // giving base 0x0140; 5 is below 31, so that channel's block is found. For 0x0160 the
        // offset within the channel is 32, which falls in the gap between channels, so there is no
        // block.
        const auto first = static_cast<std::uint16_t>(address - (address - kChannels) % kChannelStride);
        if (in(first, kChannelCount)) return RegisterBlock{BlockKind::Channel, first, kChannelCount, true, true};
        return std::nullopt;
    }
    if (in(kCurrent, kCurrentCount)) return RegisterBlock{BlockKind::Current, kCurrent, kCurrentCount, true, true};
    // The live, state and adjust blocks are read-only.
    if (in(kLive, kLiveCount)) return RegisterBlock{BlockKind::Live, kLive, kLiveCount, true, false};
    if (in(kState, kStateCount)) return RegisterBlock{BlockKind::State, kState, kStateCount, true, false};
    if (in(kAdjust, kAdjustCount)) return RegisterBlock{BlockKind::Adjust, kAdjust, kAdjustCount, true, false};
    if (in(kSchedule, kScheduleCount))
        return RegisterBlock{BlockKind::Schedule, kSchedule, kScheduleCount, true, true};
    if (textsPresent && in(kTexts, kTextsCount))
        return RegisterBlock{BlockKind::Texts, kTexts, kTextsCount, true, true};
    return std::nullopt;
}

std::optional<unsigned> SpeedOfCode(unsigned code) {
    if (code >= kSpeeds.size()) return std::nullopt;
    return kSpeeds[code];
}

std::optional<unsigned> CodeOfSpeed(unsigned bitsPerSecond) {
    for (unsigned i = 0; i < kSpeeds.size(); ++i)
        if (kSpeeds[i] == bitsPerSecond) return i;
    return std::nullopt;
}

std::string DeviceRegisters::BytesOf(std::uint16_t first, std::size_t byteCount) const {
    std::string out;
    out.reserve(byteCount);
    for (std::size_t i = 0; i < byteCount; ++i) {
        // Even byte indices take the high byte. A register holding 0x1234 yields 0x12 and then
        // 0x34.
        const std::uint16_t v = values_[first + i / 2];
        out += static_cast<char>(i % 2 == 0 ? v >> 8 : v & 0xFF);
    }
    return out;
}

void DeviceRegisters::SetBytes(std::uint16_t first, std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        const auto hi = static_cast<std::uint8_t>(bytes[i]);
        // With an odd byte count the final register gets a zero low byte: 3 bytes fill two
        // registers.
        const auto lo = i + 1 < bytes.size() ? static_cast<std::uint8_t>(bytes[i + 1]) : 0;
        values_[first + i / 2] = static_cast<std::uint16_t>((hi << 8) | lo);
    }
}

void DeviceRegisters::SetFloat(std::uint16_t first, float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    // The high 16 bits of the IEEE value go into the first register, so 1.0f (0x3F800000) is
    // stored as 0x3F80, 0x0000.
    values_[first] = static_cast<std::uint16_t>(bits >> 16);
    values_[first + 1] = static_cast<std::uint16_t>(bits & 0xFFFF);
}

std::array<std::uint8_t, 16> DeviceRegisters::SignatureKey() const {
    std::array<std::uint8_t, 16> key{};
    for (std::size_t i = 0; i < 8; ++i) {
        const std::uint16_t v = values_[regs::kKey + i];
        key[2 * i] = static_cast<std::uint8_t>(v & 0xFF);
        key[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    return key;
}

}  // namespace trv::sim
