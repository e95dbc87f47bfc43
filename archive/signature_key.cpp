/*
 * Turns the user's key text or key file into a SignatureKey, and writes a key back out. Text is
 * first decoded to UTF-16 units, then read by its unit count: 32 units as hexadecimal digits,
 * fewer as raw units. Files are read through CArchiveInputFile in pieces no longer than the bytes
 * still missing. The exact-size reader checks the type and size with stat before it reads. The
 * writer goes through CReplacingFile and then restores the permissions of any earlier file.
 */
#include "archive/signature_key.h"

#include <sys/stat.h>

#include <cstdio>
#include <vector>

#include "archive/archive_input_file.h"
#include "platform/replacing_file.h"

namespace trv {
namespace {

constexpr std::size_t kHexKeyLength = 32;
constexpr std::size_t kTextKeyUnits = 8;

// UTF-16 units of a UTF-8 text. A byte that does not start a well-formed sequence counts as one
// unit of its own value, so no input is refused for its encoding.
std::vector<std::uint16_t> Utf16Units(std::string_view text) {
    std::vector<std::uint16_t> units;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        char32_t cp = 0;
        // Lead bytes C0, C1 and F5 to FF start no sequence, because they could only give overlong
        // or out-of-range code points. They fall through with extra 0.
        if (b >= 0xC2 && b <= 0xDF) {
            extra = 1;
            cp = b & 0x1Fu;
        } else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2;
            cp = b & 0x0Fu;
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3;
            cp = b & 0x07u;
        }
        // A sequence is accepted only if all its continuation bytes lie inside the text. A lead
        // byte cut off at the end becomes a unit of its own.
        bool ok = extra > 0 && i + extra < text.size();
        for (std::size_t k = 1; ok && k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            ok = (c & 0xC0u) == 0x80u;
            cp = (cp << 6) | (c & 0x3Fu);
        }
        // Rejects overlong three-byte forms, encoded surrogates, and four-byte values below
        // U+10000 or above U+10FFFF.
        ok = ok && !(extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) &&
             !(extra == 3 && (cp < 0x10000 || cp > 0x10FFFF));
        if (!ok) {  // ASCII, or a byte that starts no well-formed sequence
            units.push_back(b);
            ++i;
            continue;
        }
        i += extra + 1;
        // Example: U+1F600 gives cp 0xF600 after the subtraction, so the units are D83D and DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            units.push_back(static_cast<std::uint16_t>(0xD800 + (cp >> 10)));
            units.push_back(static_cast<std::uint16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            units.push_back(static_cast<std::uint16_t>(cp));
        }
    }
    return units;
}

// The guard keeps a unit such as 0x130 from being cast to the char '0' and read as a digit.
int HexDigit(std::uint16_t unit) { return unit < 0x80 ? HexDigitValue(static_cast<char>(unit)) : -1; }

}  // namespace

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::optional<SignatureKey> SignatureKeyFromText(std::string_view text) {
    const std::vector<std::uint16_t> units = Utf16Units(text);
    // The limit counts UTF-16 units, not bytes. A 32-character text holding non-ASCII letters is
    // therefore still taken as hexadecimal, and then refused.
    if (units.empty() || units.size() > kHexKeyLength) return std::nullopt;
    SignatureKey key{};
    if (units.size() == kHexKeyLength) {
        for (std::size_t i = 0; i < key.size(); ++i) {
            const int high = HexDigit(units[2 * i]);
            const int low = HexDigit(units[2 * i + 1]);
            if (high < 0 || low < 0) return std::nullopt;
            key[i] = static_cast<std::uint8_t>(high * 16 + low);
        }
        return key;
    }
    // Example: "ab" gives key bytes 61 00 62 00 followed by 12 zero bytes. Characters past the
    // eighth are ignored.
    for (std::size_t i = 0; i < kTextKeyUnits && i < units.size(); ++i) {
        key[2 * i] = static_cast<std::uint8_t>(units[i] & 0xFFu);
        key[2 * i + 1] = static_cast<std::uint8_t>(units[i] >> 8);
    }
    return key;
}

std::string SignatureKeyToText(const SignatureKey& key) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(kHexKeyLength);
    for (const std::uint8_t b : key) {
        text.push_back(kDigits[b >> 4]);
        text.push_back(kDigits[b & 0x0F]);
    }
    return text;
}

std::optional<SignatureKey> ReadSignatureKeyFile(const std::string& path) {
    CArchiveInputFile file;
    if (!file.Open(path)) return std::nullopt;
    SignatureKey key{};
    std::size_t done = 0;
    while (done < key.size()) {
        char piece[16];
        // Asking only for the bytes still missing keeps each read within piece and key.
        const std::ptrdiff_t n = file.Read(std::span<char>(piece, key.size() - done));
        if (n < 0) return std::nullopt;
        if (n == 0) break;  // a short file: the rest of the key stays 0
        for (std::ptrdiff_t i = 0; i < n; ++i) key[done++] = static_cast<std::uint8_t>(piece[i]);
    }
    return key;
}

EKeyFileRead ReadExactSignatureKeyFile(const std::string& path, SignatureKey& key) {
    struct stat info {};
    // lstat is not used, so a link to a regular file is followed and accepted.
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return EKeyFileRead::CannotOpen;
    if (info.st_size != static_cast<off_t>(key.size())) return EKeyFileRead::WrongSize;
    const auto read = ReadSignatureKeyFile(path);
    if (!read) return EKeyFileRead::CannotOpen;
    key = *read;
    return EKeyFileRead::Read;
}

bool WriteSignatureKeyFile(const std::string& path, const SignatureKey& key) {
    struct stat before {};
    // The mode is taken before the replacement, because afterwards the name refers to the new
    // file.
    const bool existed = stat(path.c_str(), &before) == 0;
    CReplacingFile file;
    if (!file.Open(path) || !file.Write(key.data(), key.size()) || !file.Commit()) return false;
    // The new file takes the old one's permissions back; failing that, it keeps a new file's.
    if (existed) (void)chmod(path.c_str(), before.st_mode & 07777);
    return true;
}

}  // namespace trv
