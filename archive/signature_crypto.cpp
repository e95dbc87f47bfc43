/*
 * Wraps libcrypto's EVP interface as a running SHA-256 and as single-block AES-128 encryption.
 * Each object owns one library context, which its destructor frees. A failure at setup or in any
 * call is kept in a flag, so every later result is none.
 */
#include "archive/signature_crypto.h"

#include <openssl/evp.h>

namespace trv {

CSha256::CSha256() : ctx_(EVP_MD_CTX_new()) {
    // A failed allocation or initialisation sets failed_, so Update does nothing and Digest gives
    // none from then on.
    failed_ = ctx_ == nullptr || EVP_DigestInit_ex(ctx_, EVP_sha256(), nullptr) != 1;
}

CSha256::~CSha256() { EVP_MD_CTX_free(ctx_); }

void CSha256::Update(std::string_view bytes) {
    if (failed_ || bytes.empty()) return;
    failed_ = EVP_DigestUpdate(ctx_, bytes.data(), bytes.size()) != 1;
}

std::optional<Sha256Digest> CSha256::Digest() const {
    if (failed_) return std::nullopt;
    // Finalising a copy leaves ctx_ untouched, so Update can go on after a digest. The copy is
    // freed on every path.
    EVP_MD_CTX* copy = EVP_MD_CTX_new();
    Sha256Digest digest{};
    unsigned int size = 0;
    const bool ok = copy != nullptr && EVP_MD_CTX_copy_ex(copy, ctx_) == 1 &&
                    EVP_DigestFinal_ex(copy, digest.data(), &size) == 1 && size == digest.size();
    EVP_MD_CTX_free(copy);
    if (!ok) return std::nullopt;
    return digest;
}

CAes128Encryptor::CAes128Encryptor(const SignatureKey& key) : ctx_(EVP_CIPHER_CTX_new()) {
    ready_ = ctx_ != nullptr &&
             EVP_EncryptInit_ex(ctx_, EVP_aes_128_ecb(), nullptr, key.data(), nullptr) == 1 &&
             EVP_CIPHER_CTX_set_padding(ctx_, 0) == 1;
}

CAes128Encryptor::~CAes128Encryptor() { EVP_CIPHER_CTX_free(ctx_); }

std::optional<AesBlock> CAes128Encryptor::Encrypt(const AesBlock& block) {
    if (!ready_) return std::nullopt;
    AesBlock out{};
    int size = 0;
    // ECB without padding: every 16-byte update is one independent block.
    if (EVP_EncryptUpdate(ctx_, out.data(), &size, block.data(), static_cast<int>(block.size())) != 1 ||
        size != static_cast<int>(out.size())) {
        return std::nullopt;
    }
    return out;
}

}  // namespace trv
