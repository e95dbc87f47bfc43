#pragma once
// The signature key as the common parameters page takes it: from its two fields (the key and
// its confirmation), or newly generated.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "archive/signature_key.h"

namespace trv {

// Characters a key field takes: the 32 hexadecimal digits of a key.
inline constexpr std::size_t kKeyFieldMaxChars = 32;
// The key both fields show by default.
inline constexpr std::string_view kDefaultKeyText = "7D41C9A2E05B36F8914ACE2703BD586F";

enum class EKeyFields {
    Key,            // the fields give a key
    NotMatching,    // the two texts differ: the confirmation field says so
    Empty,          // nothing to write or save: the command ends without a word
    NotHexadecimal, // 32 characters that are not 32 hexadecimal digits
};

struct SKeyOfFields {
    EKeyFields outcome = EKeyFields::Empty;
    SignatureKey key{};
};

// The key of the two fields, which must hold the same text (compared exactly). A text of 32
// characters is the key's 16 bytes in hexadecimal; any other is a text key: its first 8
// characters (padded with NULs) as UTF-16, low byte first, so that 31 characters are not read as
// hexadecimal with a digit missing but as the text key of their first 8.
SKeyOfFields KeyOfFields(std::string_view key, std::string_view confirmation);

// Generation: a new random 16 bytes and the program's fixed 16-byte salt, hashed with SHA-512,
// the digest hashed again 1999 more times; the key is the first 16 bytes of the last digest.
using KeySeed = std::array<std::uint8_t, 16>;
// None when the library cannot hash (it can only run out of resources).
std::optional<SignatureKey> DeriveSignatureKey(const KeySeed& seed);
// A key from a new seed of the random generator; none when it has no random bytes to give.
std::optional<SignatureKey> GenerateSignatureKey();

}  // namespace trv
