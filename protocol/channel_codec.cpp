/*
 * Converts one archive channel's parameters to and from its 31-register block: flags in register
 * 0, the name packed into registers 1 to 16, byte-sized fields widened to whole words, the
 * threshold as a 32-bit float across registers 23 and 24, and the remaining fields one register
 * each.
 */
#include "protocol/channel_codec.h"

#include <bit>

namespace trv {
namespace {

constexpr std::size_t kNameAt = 1;
constexpr std::uint16_t kArchivingBit = 0x01;
constexpr std::uint16_t kInUseBit = 0x02;

}  // namespace

std::optional<SRegisterBlock> ChannelBlock(std::uint16_t channel) {
    // Channel 2, for example, starts at 0x0100 + 64 × 2 = 0x0180.
    if (channel >= kChannelCount) return std::nullopt;
    return SRegisterBlock{
        static_cast<std::uint16_t>(kChannelBlocksFirst + kChannelBlockStride * channel),
        kChannelBlockWords};
}

std::array<std::uint16_t, kChannelBlockWords> EncodeChannel(const SIndividualArchiveParameters& r) {
    std::array<std::uint16_t, kChannelBlockWords> words{};
    words[0] =
        static_cast<std::uint16_t>((r.archiving ? kArchivingBit : 0) | (r.inUse ? kInUseBit : 0));
    PackBytes(words, kNameAt, EncodeTextSlot(r.name, kChannelNameBytes, kChannelNameBytes));
    words[17] = ByteFieldWord(r.protocol);
    words[18] = r.networkAddress;
    words[19] = r.responseTimeout;
    words[20] = ByteFieldWord(r.dataType);
    // The signed decimal point goes as its two's-complement bits; DecodeChannel casts it back.
    words[21] = static_cast<std::uint16_t>(r.decimalPoint);
    words[22] = BoolWord(r.archiveOnFailure);
    // -0.0 compares equal to zero: both go as plain zero bytes, never as a sign bit alone.
    Put32(words, 23,
          r.archivingThreshold == 0.0f ? 0u : std::bit_cast<std::uint32_t>(r.archivingThreshold));
    words[25] = ByteFieldWord(r.modbusFunction);
    words[26] = r.registerAddress;
    words[27] = r.chain;
    words[28] = ByteFieldWord(r.addressLength);
    words[29] = r.hash;
    words[30] = r.index;
    return words;
}

std::optional<SIndividualArchiveParameters> DecodeChannel(std::span<const std::uint16_t> words,
                                                          std::uint16_t channel) {
    // A block of any other size is refused rather than read partly.
    if (words.size() != kChannelBlockWords) return std::nullopt;
    SIndividualArchiveParameters r;
    // Only bits 0 and 1 of register 0 are read; other bits are ignored.
    r.archiving = (words[0] & kArchivingBit) != 0;
    r.inUse = (words[0] & kInUseBit) != 0;
    r.name = DecodeTextSlot(UnpackBytes(words, kNameAt, kChannelNameBytes));
    r.protocol = words[17];
    r.networkAddress = words[18];
    r.responseTimeout = words[19];
    r.dataType = words[20];
    r.decimalPoint = static_cast<std::int16_t>(words[21]);
    r.archiveOnFailure = words[22] != 0;
    r.archivingThreshold = GetFloat(words, 23);
    r.modbusFunction = words[25];
    r.registerAddress = words[26];
    r.chain = words[27];
    r.addressLength = words[28];
    r.hash = words[29];
    r.index = words[30];
    // The channel number comes from the caller, as the block does not hold it.
    r.channelNumber = channel;
    return r;
}

}  // namespace trv
