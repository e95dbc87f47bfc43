/*
 * Produces the signature key either from the two text fields or from fresh random bytes.
 * KeyOfFields checks agreement and emptiness before parsing; GenerateSignatureKey draws a seed and
 * passes it to DeriveSignatureKey, which stretches seed plus salt through repeated SHA-512.
 */
#include "editing/signature_key_fields.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>

namespace trv {
namespace {

// Any fixed value serves; changing it changes every key generated from then on.
constexpr std::array<std::uint8_t, 16> kKeySalt = {0x54, 0x52, 0x56, 0x33, 0x34, 0x30, 0x2D, 0x6B,
                                                   0x65, 0x79, 0x2D, 0x73, 0x61, 0x6C, 0x74, 0x01};
// Counts the first hash too: one over seed and salt, then 1999 over the previous digest.
constexpr int kKeyHashRounds = 2000;

}  // namespace

SKeyOfFields KeyOfFields(std::string_view key, std::string_view confirmation) {
    // Checked first, so two differing texts report NotMatching even when one of them is empty.
    if (key != confirmation) return {EKeyFields::NotMatching, {}};
    if (key.empty()) return {EKeyFields::Empty, {}};
    const auto bytes = SignatureKeyFromText(key);
    if (!bytes) return {EKeyFields::NotHexadecimal, {}};
    return {EKeyFields::Key, *bytes};
}

std::optional<SignatureKey> DeriveSignatureKey(const KeySeed& seed) {
    std::array<std::uint8_t, std::tuple_size_v<KeySeed> + kKeySalt.size()> first{};
    std::copy(seed.begin(), seed.end(), first.begin());
    std::copy(kKeySalt.begin(), kKeySalt.end(), first.begin() + seed.size());
    std::array<std::uint8_t, EVP_MAX_MD_SIZE> digest{}, next{};
    unsigned int length = 0;
    if (EVP_Digest(first.data(), first.size(), digest.data(), &length, EVP_sha512(), nullptr) != 1)
        return std::nullopt;
    for (int round = 1; round < kKeyHashRounds; ++round) {
        // After the first SHA-512 call length is 64, so each round hashes the whole previous
        // digest.
        if (EVP_Digest(digest.data(), length, next.data(), &length, EVP_sha512(), nullptr) != 1) return std::nullopt;
        digest = next;
    }
    SignatureKey key{};
    std::copy_n(digest.begin(), key.size(), key.begin());
    return key;
}

std::optional<SignatureKey> GenerateSignatureKey() {
    KeySeed seed{};
    if (RAND_bytes(seed.data(), static_cast<int>(seed.size())) != 1) return std::nullopt;
    return DeriveSignatureKey(seed);
}

}  // namespace trv
