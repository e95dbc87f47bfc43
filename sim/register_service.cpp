/*
 * Serves holding-register reads and writes on a register image and device clock that the owner
 * shares by reference. Each request is first matched to a single block through BlockOf. A read
 * refreshes that block's running content (clock fields, computed live values, state, fixed
 * adjustment results) and then copies the image out. A write merges the new values into a copy of
 * the whole block and validates it. Only then does it store into the image and, for the clock
 * block, set the device clock.
 */
#include "sim/register_service.h"

#include <vector>

#include "sim/live_values.h"

namespace trv::sim {
namespace {

constexpr std::uint16_t kStartCausePowerOn = 0x0002;
constexpr std::uint16_t kMaxSlaveAddress = 247;
constexpr float kAdjustmentRms = 0.0125F;
constexpr float kAdjustmentValue = 12.004F;

// Reads the first six registers of the span. It is only given the merged clock block, which
// RefreshBlock fills in the order second, minute, hour, day, month, year.
ClockFields FieldsOfRegisters(std::span<const std::uint16_t> r) {
    return ClockFields{r[0], r[1], r[2], r[3], r[4], r[5]};
}

}  // namespace

RegisterService::RegisterService(DeviceRegisters& image, DeviceClock& clock, bool textsPresent,
                                 const std::array<std::uint8_t, 32>& memorySignature,
                                 std::function<std::uint16_t()> statusFlags)
    : image_(image), clock_(clock), textsPresent_(textsPresent), memorySignature_(memorySignature),
      statusFlags_(std::move(statusFlags)) {}

std::optional<RegisterBlock> RegisterService::BlockOf(std::uint16_t first, std::size_t count) const {
    const auto block = FindBlock(first, textsPresent_);
    // The end is summed in size_t, so it cannot wrap. For a block at 0x40 with 13 registers, a
    // request for 10 registers from 0x45 ends at 0x4f, past 0x4d, and is refused.
    if (!block || first + count > static_cast<std::size_t>(block->first) + block->count) return std::nullopt;
    return block;
}

Exception RegisterService::Read(std::uint16_t first, std::uint16_t count, Bytes& data, bool& adjusting) {
    // Cleared first so that every error return leaves it false.
    adjusting = false;
    // The count is checked before the address, so an empty read of an unknown address still
    // answers kIllegalValue.
    if (count == 0 || count > kMaxReadRegisters) return Exception::kIllegalValue;
    const auto block = BlockOf(first, count);
    if (!block || !block->readable) return Exception::kIllegalAddress;
    // Refreshed before copying so the answer carries the current clock, live values or state.
    RefreshBlock(block->kind);
    adjusting = block->kind == BlockKind::Adjust;
    for (std::uint16_t v : image_.Span(first, count)) Put16(data, v);
    return Exception::kNone;
}

Exception RegisterService::Write(std::uint16_t first, std::span<const std::uint16_t> values) {
    if (values.empty() || values.size() > kMaxWriteRegisters) return Exception::kIllegalValue;
    const auto block = BlockOf(first, values.size());
    if (!block || !block->writable) return Exception::kIllegalAddress;
    // The check sees the whole block as it would be after the write.
    if (block->kind == BlockKind::Clock) RefreshBlock(BlockKind::Clock);
    const auto current = image_.Span(block->first, block->count);
    std::vector<std::uint16_t> merged(current.begin(), current.end());
    // The request's offset inside the block places the new values. Writing 2 registers at 0x42
    // into a block at 0x40 replaces merged[2] and merged[3]; BlockOf keeps the copy inside merged.
    std::copy(values.begin(), values.end(), merged.begin() + (first - block->first));
    if (const Exception e = CheckWrite(*block, merged); e != Exception::kNone) return e;
    // Ignored blocks are tested after validation, so a bad speed code, address or date is still
    // refused there.
    if (ignoredWrites_.count(block->kind) != 0) return Exception::kNone;
    for (std::size_t i = 0; i < values.size(); ++i) image_.Set(static_cast<std::uint16_t>(first + i), values[i]);
    // CheckWrite already accepted ToCivilSeconds for the same merged values, so the optional holds
    // a value here.
    if (block->kind == BlockKind::Clock) clock_.Set(*ToCivilSeconds(FieldsOfRegisters(merged)));
    return Exception::kNone;
}

Exception RegisterService::CheckWrite(const RegisterBlock& block, std::span<const std::uint16_t> merged) {
    switch (block.kind) {
        case BlockKind::Net:
            // An address of 0 or 248, or a speed code that SpeedOfCode does not know, is refused.
            if (!SpeedOfCode(merged[0]) || merged[1] == 0 || merged[1] > kMaxSlaveAddress) return Exception::kIllegalValue;
            return Exception::kNone;
        case BlockKind::Clock:
            return ToCivilSeconds(FieldsOfRegisters(merged)) ? Exception::kNone : Exception::kIllegalValue;
        default:
            return Exception::kNone;
    }
}

void RegisterService::Refresh() {
    for (BlockKind kind : {BlockKind::Clock, BlockKind::Live, BlockKind::State}) RefreshBlock(kind);
}

void RegisterService::RefreshBlock(BlockKind kind) {
    switch (kind) {
        case BlockKind::Clock: {
            const ClockFields f = clock_.Fields();
            const int fields[] = {f.second, f.minute, f.hour, f.day, f.month, f.year};
            for (std::uint16_t i = 0; i < regs::kClockCount; ++i)
                image_.Set(regs::kClock + i, static_cast<std::uint16_t>(fields[i]));
            break;
        }
        case BlockKind::Live:
            StoreLiveValues(ComputeLiveValues(image_, clock_.Now()), image_);
            break;
        case BlockKind::State:
            // State layout: the start cause, a zero, the 32 signature bytes from kState + 2, and
            // at kState + 18 the flags asked of statusFlags_ at this moment.
            image_.Set(regs::kState, kStartCausePowerOn);
            image_.Set(regs::kState + 1, 0);
            image_.SetBytes(regs::kState + 2,
                            std::string_view(reinterpret_cast<const char*>(memorySignature_.data()), memorySignature_.size()));
            image_.Set(regs::kState + 18, statusFlags_());
            break;
        case BlockKind::Adjust:
            image_.Set(regs::kAdjust, 0);  // result code 0: adjusted
            // The two floats sit two registers apart, at kAdjust + 1 and kAdjust + 3. The values
            // are fixed, so every adjustment reports the same result.
            image_.SetFloat(regs::kAdjust + 1, kAdjustmentRms);
            image_.SetFloat(regs::kAdjust + 3, kAdjustmentValue);
            break;
        default:
            break;
    }
}

}  // namespace trv::sim
