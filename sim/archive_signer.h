#pragma once
// Signs archive lines as the logger does.
//
// The signed content of a file is all its bytes except every 37-byte run that begins with ";#"
// (the block of a signed line with its CR LF). The block that ends a line carries the AES-128
// encryption, under the 16-byte key, of the first 16 bytes of the SHA-256 digest of the signed
// content written before it, as 32 capital hexadecimal digits: ";#" digits "#" CR LF. Every byte
// written to the file goes through Add(), blocks included, so that the running digest always
// covers exactly what a verifier will hash, however the lines look.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace trv::sim {

using SignatureKey = std::array<std::uint8_t, 16>;

constexpr std::size_t kSignatureBlockBytes = 37;

class ArchiveSigner {
public:
    ArchiveSigner();
    ~ArchiveSigner();
    ArchiveSigner(const ArchiveSigner&) = delete;
    ArchiveSigner& operator=(const ArchiveSigner&) = delete;

    // Starts a new file. False when the digest cannot be set up.
    bool Reset();

    // Bytes as they go into the file, in order.
    bool Add(std::span<const std::uint8_t> bytes);
    bool Add(std::string_view bytes);

    // The block for a line whose bytes up to (not including) the block were added last; none when
    // the cipher or the digest cannot be computed. The block itself still has to be added.
    std::optional<std::string> Block(const SignatureKey& key) const;

private:
    struct Digest;
    bool Hash(const std::uint8_t* bytes, std::size_t size);

    std::unique_ptr<Digest> digest_;
    bool failed_ = false;
    bool pendingSemicolon_ = false;  // a ";" whose next byte decides whether a block begins
    std::size_t skip_ = 0;           // bytes of a block still to leave out
};

}  // namespace trv::sim
