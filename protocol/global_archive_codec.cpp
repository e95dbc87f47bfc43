/*
 * Maps the numeric archiving and network-port parameters to thirteen registers and back, using one
 * register order for both directions.
 */
#include "protocol/global_archive_codec.h"

namespace trv {

std::array<std::uint16_t, 13> EncodeGlobalArchiveParameters(const SGlobalArchiveParameters& r) {
    // One-byte fields go through ByteFieldWord, so only their low 8 bits reach the device; this
    // register order must match the indexes in DecodeGlobalArchiveParameters.
    return {ByteFieldWord(r.networkSpeedCode),
            ByteFieldWord(r.stopBits),
            ByteFieldWord(r.parity),
            r.networkAddress,
            r.networkResponseDelay,
            ByteFieldWord(r.mode),
            r.pollingPeriod,
            r.archivingPeriod,
            ByteFieldWord(r.cardOverflow),
            static_cast<std::uint16_t>(r.clockCorrection),
            r.masterSpyTimeout,
            BoolWord(r.lineSignatures),
            r.errorLogSuppression};
}

std::optional<SGlobalArchiveParameters> DecodeGlobalArchiveParameters(
    std::span<const std::uint16_t> words) {
    if (words.size() != kGlobalArchiveBlock.count) return std::nullopt;
    SGlobalArchiveParameters r;
    r.networkSpeedCode = words[0];
    r.stopBits = words[1];
    r.parity = words[2];
    r.networkAddress = words[3];
    r.networkResponseDelay = words[4];
    r.mode = words[5];
    r.pollingPeriod = words[6];
    r.archivingPeriod = words[7];
    r.cardOverflow = words[8];
    // The signed clock correction travels as its 16-bit two's-complement pattern: -5 is written as
    // 0xFFFB and read back as -5.
    r.clockCorrection = static_cast<std::int16_t>(words[9]);
    r.masterSpyTimeout = words[10];
    r.lineSignatures = words[11] != 0;
    r.errorLogSuppression = words[12];
    return r;
}

}  // namespace trv
