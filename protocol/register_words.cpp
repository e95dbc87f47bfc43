/*
 * Low-level conversions between the device's 16-bit holding registers and bytes, 32-bit integers,
 * floats and fixed-size code page 1251 text slots, used by the register block codecs.
 */
#include "protocol/register_words.h"

#include <algorithm>
#include <bit>

#include "platform/codepage.h"

namespace trv {

std::optional<std::vector<std::uint16_t>> WordsFromBytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() % 2 != 0) return std::nullopt;
    std::vector<std::uint16_t> words(bytes.size() / 2);
    for (std::size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<std::uint16_t>(bytes[2 * i] << 8 | bytes[2 * i + 1]);
    return words;
}

std::vector<std::uint8_t> BytesFromWords(std::span<const std::uint16_t> words) {
    return UnpackBytes(words, 0, words.size() * 2);
}

std::uint32_t Get32(std::span<const std::uint16_t> words, std::size_t at) {
    // Registers 0x4120, 0x0000 give 0x41200000, which GetFloat turns into 10.0f.
    return static_cast<std::uint32_t>(words[at]) << 16 | words[at + 1];
}

void Put32(std::span<std::uint16_t> words, std::size_t at, std::uint32_t value) {
    words[at] = static_cast<std::uint16_t>(value >> 16);
    words[at + 1] = static_cast<std::uint16_t>(value & 0xFFFFu);
}

float GetFloat(std::span<const std::uint16_t> words, std::size_t at) {
    return std::bit_cast<float>(Get32(words, at));
}

void PutFloat(std::span<std::uint16_t> words, std::size_t at, float value) {
    Put32(words, at, std::bit_cast<std::uint32_t>(value));
}

std::vector<std::uint8_t> UnpackBytes(std::span<const std::uint16_t> words, std::size_t at,
                                      std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        // count is in bytes, so byte i sits in register at + i/2; an odd count takes only the high
        // byte of the last register.
        const std::uint16_t word = words[at + i / 2];
        bytes[i] = static_cast<std::uint8_t>(i % 2 == 0 ? word >> 8 : word & 0xFFu);
    }
    return bytes;
}

void PackBytes(std::span<std::uint16_t> words, std::size_t at,
               std::span<const std::uint8_t> bytes) {
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        // With three bytes, the second register gets the third byte in its high half and zero in
        // its low half.
        const std::uint8_t low = i + 1 < bytes.size() ? bytes[i + 1] : 0;
        words[at + i / 2] = static_cast<std::uint16_t>(bytes[i] << 8 | low);
    }
}

std::vector<std::uint8_t> EncodeTextSlot(std::string_view utf8, std::size_t maxBytes,
                                         std::size_t slotBytes) {
    const std::string cp = Utf8ToCp1251(utf8);
    std::vector<std::uint8_t> slot(slotBytes, 0);
    // The copy takes the smallest of the encoded length, maxBytes and slotBytes, so a long text is
    // cut and the rest of the slot stays zero.
    const std::size_t n = std::min({cp.size(), maxBytes, slotBytes});
    std::copy_n(cp.begin(), n, slot.begin());
    return slot;
}

std::string DecodeTextSlot(std::span<const std::uint8_t> slot) {
    // A slot with no zero byte is read to its end.
    const auto end = std::find(slot.begin(), slot.end(), std::uint8_t{0});
    return Cp1251ToUtf8(std::string(slot.begin(), end));
}

}  // namespace trv
