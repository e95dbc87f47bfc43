/*
 * Checks and decodes the data of memory-card answers. CardAnswerRules builds, once, a table of
 * rules per function that pairs the card's exception-code mappings with a validator calling
 * IsValidCardAnswer. That check relies on the same DecodeEntryRecord and ChunkBytes that later
 * read the data, so an answer that passed the check also decodes. Multi-byte fields are high byte
 * first, except the status sizes, which are little-endian.
 */
#include "protocol/card_answers.h"

#include <algorithm>
#include <string>

#include "platform/codepage.h"

namespace trv {
namespace {

// Bytes 0-1 entry count, 2 attributes, 3-6 size, 7-12 second, minute, hour, day, month and year;
// the name follows.
constexpr std::size_t kEntryFixedBytes = 13;
constexpr std::size_t kEntryMinBytes = 15;  // the fixed part, a one-character name and its zero
// A chunk answer starts with the request's offset, echoed in four bytes, high byte first.
constexpr std::size_t kOffsetEchoBytes = 4;
constexpr std::size_t kCardStatusBytes = 17;

std::uint32_t BigEndian32(std::span<const std::uint8_t> b) {
    return static_cast<std::uint32_t>(b[0]) << 24 | static_cast<std::uint32_t>(b[1]) << 16 |
           static_cast<std::uint32_t>(b[2]) << 8 | b[3];
}

std::uint64_t LittleEndian64(std::span<const std::uint8_t> b) {
    std::uint64_t value = 0;
    // Byte 7 is the most significant: bytes 01 00 00 00 00 00 00 00 give 1.
    for (std::size_t i = 8; i-- > 0;) value = value << 8 | b[i];
    return value;
}

bool IsChunkRead(ECardFunction f) { return f == ECardFunction::ReadFirst || f == ECardFunction::ReadNext; }

}  // namespace

const SCardAnswerRules& CardAnswerRules(ECardFunction function) {
    using M = SCardAnswerRules::SExceptionMapping;
    static constexpr M kDirectoryInfo[] = {{4, BusError::DirectoryListError},
                                           {6, BusError::NoFiles}};
    static constexpr M kDirectoryItem[] = {{4, BusError::DirectoryListError},
                                           {6, BusError::NoMoreFiles}};
    static constexpr M kRead[] = {{4, BusError::FileReadError}, {5, BusError::FileOffsetError}};
    static constexpr M kDelete[] = {{4, BusError::FileDeleteError}};
    static constexpr M kStatus[] = {{4, BusError::CardStatusReadError}};
    const auto rules = [](ECardFunction f, std::span<const M> exceptions) {
        return SCardAnswerRules{exceptions,
                                [f](std::span<const std::uint8_t> requestData,
                                    std::span<const std::uint8_t> answerData) {
                                    return IsValidCardAnswer(f, requestData, answerData);
                                },
                                f != ECardFunction::Delete,
                                IsChunkRead(f) ? kOffsetEchoBytes : 0};
    };
    // Built on the first call only; each validator captures its own function by value.
    static const SCardAnswerRules kRules[] = {
        rules(ECardFunction::DirectoryInfo, kDirectoryInfo),
        rules(ECardFunction::DirectoryItem, kDirectoryItem),
        rules(ECardFunction::ReadFirst, kRead),
        rules(ECardFunction::ReadNext, kRead),
        rules(ECardFunction::Delete, kDelete),
        rules(ECardFunction::Status, kStatus),
    };
    // The index is the function value minus one, which requires the enumerators to be numbered 1
    // to 6 in this table's order.
    return kRules[static_cast<std::size_t>(function) - 1];
}

bool IsValidCardAnswer(ECardFunction function, std::span<const std::uint8_t> requestData,
                       std::span<const std::uint8_t> answer) {
    switch (function) {
        case ECardFunction::DirectoryInfo:
        case ECardFunction::DirectoryItem:
            return DecodeEntryRecord(answer).has_value();
        case ECardFunction::ReadFirst:
        case ECardFunction::ReadNext:
            // The expected offset is the first four request bytes; a request shorter than that
            // fails the check.
            return requestData.size() >= kOffsetEchoBytes &&
                   ChunkBytes(answer, BigEndian32(requestData.first(kOffsetEchoBytes)));
        case ECardFunction::Delete:
            return answer.size() == 1 && answer[0] == 0;
        case ECardFunction::Status:
            return answer.size() == kCardStatusBytes;
    }
    return false;
}

std::optional<SFileInfo> DecodeEntryRecord(std::span<const std::uint8_t> answer) {
    if (answer.size() < kEntryMinBytes) return std::nullopt;
    const auto nameBytes = answer.subspan(kEntryFixedBytes);
    const auto end = std::find(nameBytes.begin(), nameBytes.end(), std::uint8_t{0});
    if (end == nameBytes.end()) return std::nullopt;
    SFileInfo info;
    info.attributes = answer[2];
    // The directory flag decides whether bytes 0-1 or bytes 3-6 are read; the other field keeps
    // its default.
    if (info.IsDirectory())
        info.entryCount = static_cast<std::uint16_t>(answer[0] << 8 | answer[1]);
    else
        info.size = BigEndian32(answer.subspan(3, 4));
    info.second = answer[7];
    info.minute = answer[8];
    info.hour = answer[9];
    info.day = answer[10];
    info.month = answer[11];
    info.year = answer[12];
    info.name = Cp1251ToUtf8(std::string(nameBytes.begin(), end));
    return info;
}

std::optional<std::span<const std::uint8_t>> ChunkBytes(std::span<const std::uint8_t> answer,
                                                        std::uint32_t offset) {
    // An answer of exactly four bytes passes and gives an empty chunk; more than the echo plus
    // kCardChunkSize bytes fails.
    if (answer.size() < kOffsetEchoBytes || answer.size() > kOffsetEchoBytes + kCardChunkSize)
        return std::nullopt;
    if (BigEndian32(answer.first(kOffsetEchoBytes)) != offset) return std::nullopt;
    return answer.subspan(kOffsetEchoBytes);
}

std::optional<SCardStatus> DecodeCardStatus(std::span<const std::uint8_t> answer) {
    if (answer.size() != kCardStatusBytes) return std::nullopt;
    SCardStatus status;
    // Bits 3 to 6 of byte 0 are not kept.
    status.cardState = answer[0] & 0x07u;
    status.statusBit7 = answer[0] >> 7;
    status.totalSize = LittleEndian64(answer.subspan(1, 8));
    status.freeSpace = LittleEndian64(answer.subspan(9, 8));
    return status;
}

}  // namespace trv
