#pragma once
// SHA-256 and AES-128 from libcrypto, in the two shapes the signature check needs.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include <openssl/types.h>

#include "archive/signature_key.h"

namespace trv {

using Sha256Digest = std::array<std::uint8_t, 32>;
using AesBlock = std::array<std::uint8_t, 16>;

// A running SHA-256. Any failure of the library (it can only run out of resources) is kept and
// makes every later Digest() give none.
class CSha256 {
public:
    CSha256();
    ~CSha256();
    CSha256(const CSha256&) = delete;
    CSha256& operator=(const CSha256&) = delete;

    void Update(std::string_view bytes);
    // Digest of everything hashed so far; the hash goes on running, so a digest can be taken at
    // every signature block of a file in one pass.
    std::optional<Sha256Digest> Digest() const;

private:
    EVP_MD_CTX* ctx_;
    bool failed_ = false;
};

// AES-128 encryption of single 16-byte blocks (no chaining, no padding) under one key.
class CAes128Encryptor {
public:
    explicit CAes128Encryptor(const SignatureKey& key);
    ~CAes128Encryptor();
    CAes128Encryptor(const CAes128Encryptor&) = delete;
    CAes128Encryptor& operator=(const CAes128Encryptor&) = delete;

    // None when the cipher cannot be computed.
    std::optional<AesBlock> Encrypt(const AesBlock& block);

private:
    EVP_CIPHER_CTX* ctx_;
    bool ready_ = false;
};

}  // namespace trv
