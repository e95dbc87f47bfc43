#pragma once
// Blocks 0x0100 + 64 × n: the parameters of archive channel n (0 to 63), 31 registers each.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "protocol/records/device_records.h"
#include "protocol/register_words.h"

namespace trv {

inline constexpr std::uint16_t kChannelBlocksFirst = 0x0100;
inline constexpr std::uint16_t kChannelBlockStride = 64;
inline constexpr std::uint16_t kChannelBlockWords = 31;
// The device keeps a channel name in 32 bytes of code page 1251.
inline constexpr std::size_t kChannelNameBytes = 32;

// The block of channel n; nullopt for a channel number of 64 or more.
std::optional<SRegisterBlock> ChannelBlock(std::uint16_t channel);

// Register 0 carries archiving (bit 0) and in use (bit 1) with a zero high byte; the name is cut
// to 32 bytes; a threshold of +0.0 or -0.0 goes as four zero bytes. The channel number is not
// part of the block.
std::array<std::uint16_t, kChannelBlockWords> EncodeChannel(
    const SIndividualArchiveParameters& record);

// The record of channel `channel` from its block; the name ends at the first zero byte. nullopt
// unless exactly the block's registers are given. The renaming of unreadable names is a rule of
// its own (channel_name_rule.h).
std::optional<SIndividualArchiveParameters> DecodeChannel(std::span<const std::uint16_t> words,
                                                          std::uint16_t channel);

}  // namespace trv
