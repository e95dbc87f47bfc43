/*
 * Converts the four archive texts to and from the 62-register block. The four fixed slots lie side
 * by side in a 124-byte buffer that starts as all zeros, and that buffer is packed into or
 * unpacked from the words.
 */
#include "protocol/archive_texts_codec.h"

#include <algorithm>
#include <string>
#include <vector>

namespace trv {
namespace {

constexpr std::size_t kSlotCount = 4;

// The order must match the list in EncodeArchiveTexts, or texts would land in the wrong fields.
std::array<std::string*, kSlotCount> Slots(SGlobalArchiveParameters& r) {
    return {&r.timeHeader, &r.noDataText, &r.timeoutText, &r.pollErrorText};
}

}  // namespace

std::array<std::uint16_t, 62> EncodeArchiveTexts(const SGlobalArchiveParameters& record) {
    const std::array<const std::string*, kSlotCount> texts{
        &record.timeHeader, &record.noDataText, &record.timeoutText, &record.pollErrorText};
    std::vector<std::uint8_t> block(kArchiveTextsBlock.count * 2u, 0);
    for (std::size_t i = 0; i < kSlotCount; ++i) {
        const auto slot = EncodeTextSlot(*texts[i], kArchiveTextMaxChars, kArchiveTextSlotBytes);
        std::copy(slot.begin(), slot.end(), block.begin() + i * kArchiveTextSlotBytes);
    }
    std::array<std::uint16_t, 62> words{};
    PackBytes(words, 0, block);
    return words;
}

bool DecodeArchiveTexts(std::span<const std::uint16_t> words, SGlobalArchiveParameters& record) {
    if (words.size() != kArchiveTextsBlock.count) return false;
    const auto block = UnpackBytes(words, 0, words.size() * 2);
    const auto slots = Slots(record);
    for (std::size_t i = 0; i < kSlotCount; ++i) {
        // Only the first 30 of each slot's 31 bytes are decoded, so the last byte of a slot is
        // never read.
        const auto slot = std::span(block).subspan(i * kArchiveTextSlotBytes, kArchiveTextMaxChars);
        *slots[i] = DecodeTextSlot(slot);
    }
    return true;
}

}  // namespace trv
