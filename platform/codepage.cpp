/*
 * Converts between 8-bit code page 1251 and UTF-8 one character at a time. Bytes below 0x80 map to
 * themselves, bytes 0xC0-0xFF map to a contiguous Cyrillic run, and bytes 0x80-0xBF map through a
 * 64-entry table, which the reverse direction searches. A small UTF-8 decoder serves the
 * converters, the counters and the upper-half tests; it marks a bad byte by returning U+FFFD and
 * advancing one byte, and IsMalformedAt tells that marker apart from a real U+FFFD in the text.
 */
#include "platform/codepage.h"

#include <array>
#include <cstdint>

namespace trv {
namespace {

// It also fills the table slot for 0x98, so ByteOfUpperChar must skip it.
constexpr char32_t kReplacement = 0xFFFD;

// Characters of bytes 0x80-0xFF; 0x98 is unassigned in the code page.
constexpr std::array<char32_t, 64> kUpperQuarter80 = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    kReplacement, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

char32_t CharOfByte(unsigned char b) {
    if (b < 0x80) return b;
    // The index b - 0x80 maps 0x80 to entry 0 and 0xBF to entry 63.
    if (b < 0xC0) return kUpperQuarter80[b - 0x80];
    return 0x0410 + (b - 0xC0);  // А..я are contiguous in both
}

// Byte of a character of the upper half, or -1 when the code page lacks it.
int ByteOfUpperChar(char32_t c) {
    // U+0410 gives 0xC0, and U+0411 gives 0xC1; these letters are absent from the table, so they
    // are handled first.
    if (c >= 0x0410 && c <= 0x044F) return 0xC0 + static_cast<int>(c - 0x0410);
    for (std::size_t i = 0; i < kUpperQuarter80.size(); ++i)
        if (kUpperQuarter80[i] == c && c != kReplacement) return 0x80 + static_cast<int>(i);
    return -1;
}

// Decodes one UTF-8 sequence at text[pos]; advances pos. A malformed byte yields U+FFFD
// and advances by one, so that decoding always makes progress.
char32_t DecodeUtf8(std::string_view text, std::size_t& pos) {
    const auto b0 = static_cast<unsigned char>(text[pos]);
    int extra = 0;
    char32_t c = 0;
    if (b0 < 0x80) { ++pos; return b0; }
    if ((b0 & 0xE0) == 0xC0) { extra = 1; c = b0 & 0x1F; }
    else if ((b0 & 0xF0) == 0xE0) { extra = 2; c = b0 & 0x0F; }
    else if ((b0 & 0xF8) == 0xF0) { extra = 3; c = b0 & 0x07; }
    else { ++pos; return kReplacement; }
    // The sequence needs bytes pos+1 .. pos+extra; a lead byte too close to the end counts as
    // malformed.
    if (pos + extra >= text.size()) { ++pos; return kReplacement; }
    for (int i = 1; i <= extra; ++i) {
        const auto b = static_cast<unsigned char>(text[pos + i]);
        // Only one byte is consumed, so the offending byte is decoded afresh as a new lead.
        if ((b & 0xC0) != 0x80) { ++pos; return kReplacement; }
        c = (c << 6) | (b & 0x3F);
    }
    pos += extra + 1;
    return c;
}

bool IsMalformedAt(std::string_view text, std::size_t pos) {
    std::size_t p = pos;
    const char32_t c = DecodeUtf8(text, p);
    // A real U+FFFD in the text is three bytes long, so only a replacement that advanced one byte
    // counts as malformed.
    return c == kReplacement && p == pos + 1;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

template <typename Pred>
bool AnyChar(std::string_view text, Pred pred) {
    for (std::size_t pos = 0; pos < text.size();) {
        // Malformed bytes are skipped before the predicate, so only characters actually present
        // can match.
        const bool malformed = IsMalformedAt(text, pos);
        const char32_t c = DecodeUtf8(text, pos);
        if (!malformed && pred(c)) return true;
    }
    return false;
}

}  // namespace

std::string Cp1251ToUtf8(std::string_view bytes) {
    std::string out;
    // reserve is only a hint: a table character takes up to three UTF-8 bytes.
    out.reserve(bytes.size() * 2);
    for (char b : bytes) AppendUtf8(out, CharOfByte(static_cast<unsigned char>(b)));
    return out;
}

std::string Utf8ToCp1251(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const bool malformed = IsMalformedAt(text, pos);
        const char32_t c = DecodeUtf8(text, pos);
        // Each malformed byte becomes its own '?'.
        if (malformed) { out += '?'; continue; }
        if (c < 0x80) { out += static_cast<char>(c); continue; }
        const int b = ByteOfUpperChar(c);
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

std::size_t Utf8Length(std::string_view text) {
    std::size_t n = 0;
    // Each step consumes a whole character or one malformed byte, so n counts both.
    for (std::size_t pos = 0; pos < text.size(); ++n) DecodeUtf8(text, pos);
    return n;
}

std::string Utf8Prefix(std::string_view text, std::size_t maxChars) {
    std::size_t pos = 0;
    for (std::size_t n = 0; n < maxChars && pos < text.size(); ++n) DecodeUtf8(text, pos);
    // pos stops only after whole sequences, so nothing is cut in two; a maxChars of 0 gives an
    // empty string.
    return std::string(text.substr(0, pos));
}

bool ContainsCp1251UpperHalf(std::string_view text) {
    // A real U+FFFD counts here, standing for byte 0x98.
    return AnyChar(text, [](char32_t c) { return c == kReplacement || ByteOfUpperChar(c) >= 0; });
}

bool ContainsCp1251AssignedUpperHalf(std::string_view text) {
    return AnyChar(text, [](char32_t c) { return ByteOfUpperChar(c) >= 0; });
}

}  // namespace trv
