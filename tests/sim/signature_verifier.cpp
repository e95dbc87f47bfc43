/*
 * Checks the signature that ends an archive file. The last 37 bytes must be ";#", then 32
 * uppercase hex digits, then "#\r\n". The file content, with every 37-byte run starting ";#"
 * removed, is hashed with SHA-256. The first 16 bytes of that digest are encrypted with
 * AES-128-ECB under the key and compared byte by byte with the hex digits.
 */
#include "tests/sim/signature_verifier.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <fstream>
#include <sstream>

namespace trv::test {
namespace {

bool IsUpperHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

int HexValue(char c) {
    // Only meaningful for characters that have already passed IsUpperHex.
    return c <= '9' ? c - '0' : c - 'A' + 10;
}

}  // namespace

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

Verdict VerifyArchiveFile(const std::string& path, const std::array<std::uint8_t, 16>& key) {
    std::ifstream probe(path, std::ios::binary);
    if (!probe) return Verdict::kFileError;
    const std::string d = ReadFileBytes(path);
    // The file must hold more than the signature alone.
    if (d.size() <= 37) return Verdict::kNoSignature;
    const std::string tail = d.substr(d.size() - 37);
    if (tail.compare(0, 2, ";#") != 0 || tail[34] != '#' || tail[35] != '\r' || tail[36] != '\n') return Verdict::kNoSignature;
    for (int i = 2; i < 34; ++i)
        if (!IsUpperHex(tail[static_cast<std::size_t>(i)])) return Verdict::kNoSignature;

    std::string content;
    for (std::size_t i = 0; i < d.size();) {
        // Skips every ";#" run, not only the final one. A run close to the end moves i past
        // d.size(), which ends the loop.
        if (d[i] == ';' && i + 1 < d.size() && d[i + 1] == '#') {
            i += 37;
        } else {
            content += d[i++];
        }
    }
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(content.data()), content.size(), digest);
    unsigned char encrypted[32];
    int len = 0;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, key.data(), nullptr);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    // Encrypts one AES block, the first 16 digest bytes; with padding off, no second block is
    // produced.
    EVP_EncryptUpdate(ctx, encrypted, &len, digest, 16);
    EVP_CIPHER_CTX_free(ctx);
    for (int i = 0; i < 16; ++i) {
        const int byte = HexValue(tail[static_cast<std::size_t>(2 + 2 * i)]) * 16 + HexValue(tail[static_cast<std::size_t>(3 + 2 * i)]);
        if (byte != encrypted[i]) return Verdict::kNotMatched;
    }
    return Verdict::kMatched;
}

}  // namespace trv::test
