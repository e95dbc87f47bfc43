#pragma once
// Block 0x0040: the numeric part of the common archiving parameters and of the instrument
// network port. The four archive texts travel in their own block (archive_texts_codec.h).

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "protocol/records/device_records.h"
#include "protocol/register_words.h"

namespace trv {

inline constexpr SRegisterBlock kGlobalArchiveBlock{0x0040, 13};

std::array<std::uint16_t, 13> EncodeGlobalArchiveParameters(const SGlobalArchiveParameters& record);

// The numeric fields from the block; the four texts are left empty. nullopt unless exactly the
// block's registers are given.
std::optional<SGlobalArchiveParameters> DecodeGlobalArchiveParameters(
    std::span<const std::uint16_t> words);

}  // namespace trv
