/*
 * Computes the line signatures of an archive file incrementally: Add passes every byte written to
 * the file through a small state machine that hashes the signed content into a running SHA-256 and
 * leaves out each signature block, and Block finalizes a copy of that digest and encrypts it.
 * Reset starts each file; the pending-semicolon and skip state carry over between Add calls, so a
 * block split across calls is still left out.
 */
#include "sim/archive_signer.h"

#include <openssl/evp.h>

#include <cstdio>

namespace trv::sim {

struct ArchiveSigner::Digest {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    ~Digest() { EVP_MD_CTX_free(ctx); }
};

ArchiveSigner::ArchiveSigner() : digest_(std::make_unique<Digest>()) {
    Reset();
}

ArchiveSigner::~ArchiveSigner() = default;

bool ArchiveSigner::Reset() {
    pendingSemicolon_ = false;
    skip_ = 0;
    // A context that could not be allocated counts as a failure; failed_ then stays set until the
    // next Reset, so Hash stops hashing and Block returns none.
    failed_ = digest_->ctx == nullptr || EVP_DigestInit_ex(digest_->ctx, EVP_sha256(), nullptr) != 1;
    return !failed_;
}

bool ArchiveSigner::Hash(const std::uint8_t* bytes, std::size_t size) {
    if (!failed_ && size > 0) failed_ = EVP_DigestUpdate(digest_->ctx, bytes, size) != 1;
    return !failed_;
}

bool ArchiveSigner::Add(std::string_view bytes) {
    return Add(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

bool ArchiveSigner::Add(std::span<const std::uint8_t> bytes) {
    static constexpr std::uint8_t kSemicolon = ';';
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::uint8_t b = bytes[i];
        if (skip_ > 0) {
            --skip_;
            continue;
        }
        if (pendingSemicolon_) {
            pendingSemicolon_ = false;
            if (b == '#') {
                // The ";" and "#" are already consumed, so 35 more bytes are skipped, 37 in all:
                // ";#", 32 digits, "#" and CR LF.
                skip_ = kSignatureBlockBytes - 2;
                continue;
            }
            // A held ";" not followed by "#" is content and is hashed before the current byte.
            Hash(&kSemicolon, 1);
        }
        if (b == ';') {
            pendingSemicolon_ = true;
            continue;
        }
        // Hash the run up to the next ";" at once.
        std::size_t end = i + 1;
        while (end < bytes.size() && bytes[end] != ';') ++end;
        Hash(bytes.data() + i, end - i);
        i = end - 1;
    }
    return !failed_;
}

std::optional<std::string> ArchiveSigner::Block(const SignatureKey& key) const {
    if (failed_) return std::nullopt;
    // A ";" still pending (an empty last field) is content: the block begins with the next ";".
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> copy(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned digestSize = 0;
    static constexpr unsigned char kSemicolon = ';';
    if (!copy || EVP_MD_CTX_copy_ex(copy.get(), digest_->ctx) != 1 ||
        (pendingSemicolon_ && EVP_DigestUpdate(copy.get(), &kSemicolon, 1) != 1) ||
        EVP_DigestFinal_ex(copy.get(), digest, &digestSize) != 1 || digestSize < 16)
        return std::nullopt;

    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> cipher(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    unsigned char encrypted[32];
    int outLen = 0;
    if (!cipher || EVP_EncryptInit_ex(cipher.get(), EVP_aes_128_ecb(), nullptr, key.data(), nullptr) != 1 ||
        EVP_CIPHER_CTX_set_padding(cipher.get(), 0) != 1 ||
        EVP_EncryptUpdate(cipher.get(), encrypted, &outLen, digest, 16) != 1 || outLen != 16)
        return std::nullopt;

    std::string block = ";#";
    char hex[3];
    for (int i = 0; i < 16; ++i) {
        std::snprintf(hex, sizeof hex, "%02X", encrypted[i]);
        block += hex;
    }
    block += "#\r\n";
    return block;
}

}  // namespace trv::sim
