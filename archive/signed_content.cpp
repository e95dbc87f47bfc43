/*
 * Checks the fixed layout of a signature block, decodes its 32 digits into 16 bytes, and computes
 * the value a block should carry.
 */
#include "archive/signed_content.h"

#include "archive/signature_key.h"

namespace trv {
namespace {

constexpr std::size_t kDigitsStart = 2;
constexpr std::size_t kDigitCount = 32;

bool IsBlockDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

}  // namespace

bool IsWellFormedSignatureBlock(std::string_view block) {
    // Fixed positions: digits occupy 2 to 33, then "#", CR and LF.
    if (block.size() != kSignatureBlockSize || block[0] != ';' || block[1] != '#' ||
        block[34] != '#' || block[35] != '\r' || block[36] != '\n') {
        return false;
    }
    for (std::size_t i = kDigitsStart; i < kDigitsStart + kDigitCount; ++i) {
        if (!IsBlockDigit(block[i])) return false;
    }
    return true;
}

AesBlock SignatureBlockBytes(std::string_view block) {
    AesBlock bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The caller must first check IsWellFormedSignatureBlock. Otherwise HexDigitValue can give
        // -1.
        bytes[i] = static_cast<std::uint8_t>(HexDigitValue(block[kDigitsStart + 2 * i]) * 16 +
                                             HexDigitValue(block[kDigitsStart + 2 * i + 1]));
    }
    return bytes;
}

std::optional<AesBlock> ExpectedSignature(CAes128Encryptor& cipher, const Sha256Digest& digest) {
    AesBlock first{};
    // Only the first half of the 32-byte digest is encrypted, as one AES block.
    std::copy_n(digest.begin(), first.size(), first.begin());
    return cipher.Encrypt(first);
}

}  // namespace trv
