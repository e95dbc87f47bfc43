#pragma once
// Block 0x4000: the archiving schedule. Register 0 is "scheduled" (the negation of the record's
// continuous flag); then seven registers per range: enabled, start second, minute, hour, end
// second, minute, hour.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "protocol/records/device_records.h"
#include "protocol/register_words.h"

namespace trv {

inline constexpr SRegisterBlock kScheduleBlock{0x4000, 29};

// Every register goes as its low byte, high byte 0.
std::array<std::uint16_t, 29> EncodeSchedule(const CArchivingScheduleParameters& schedule);

// nullopt unless exactly the block's registers are given.
std::optional<CArchivingScheduleParameters> DecodeSchedule(std::span<const std::uint16_t> words);

}  // namespace trv
