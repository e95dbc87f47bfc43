/*
 * Walks a file once to find the first signature block that does not fit the content before it, and
 * also gives the whole-file verdict. CSignedContentFilter splits the pieces read by
 * ReadFileInPieces. Content goes into CBlockFollower's running hash and line count. Each left-out
 * run is checked against the digest taken at that moment. The final block is read by position
 * before the pass and judged against the full hash once Finish has flushed the filter.
 */
#include "archive/signature_location.h"

#include <algorithm>
#include <memory>

#include "archive/archive_input_file.h"
#include "archive/file_pass.h"
#include "archive/signed_content.h"

namespace trv {
namespace {

std::uint64_t CountLineEnds(std::string_view bytes) {
    return static_cast<std::uint64_t>(std::count(bytes.begin(), bytes.end(), '\n'));
}

// Follows the blocks of a file as the filter finds them.
class CBlockFollower {
public:
    explicit CBlockFollower(const SignatureKey& key) : cipher_(key) {}

    void Content(std::string_view bytes) {
        hash_.Update(bytes);
        lineEnds_ += CountLineEnds(bytes);
    }

    // Every run counts as a block, well-formed or not. A damaged block is therefore both counted
    // and a mismatch.
    void Run(std::string_view run) {
        ++location_.blocks;
        // Only the first mismatch is kept. After a cipher failure, no line is blamed.
        if (location_.firstMismatchLine == 0 && !operationError_ && !Fits(run)) {
            location_.firstMismatchLine = lineEnds_ + 1;
        }
        // A well-formed run ends with its line's LF, so counting it moves the count to the next
        // line.
        lineEnds_ += CountLineEnds(run);
    }

    bool OperationError() const { return operationError_; }
    const CSha256& Hash() const { return hash_; }
    CAes128Encryptor& Cipher() { return cipher_; }
    SSignatureLocation& Location() { return location_; }

private:
    bool Fits(std::string_view run) {
        if (!IsWellFormedSignatureBlock(run)) return false;
        const std::optional<Sha256Digest> digest = hash_.Digest();
        const std::optional<AesBlock> expected =
            digest ? ExpectedSignature(cipher_, *digest) : std::nullopt;
        if (!expected) {
            operationError_ = true;
            // Returning true keeps an operation failure from being reported as a changed line.
            // FinalVerdict turns the flag into OperationError.
            return true;
        }
        return *expected == SignatureBlockBytes(run);
    }

    CSha256 hash_;
    CAes128Encryptor cipher_;
    SSignatureLocation location_;
    std::uint64_t lineEnds_ = 0;
    bool operationError_ = false;
};

// The verdict on the whole file once its content is hashed, as the signature check gives it.
SignatureCheckResult FinalVerdict(CBlockFollower& follower, std::string_view lastBytes) {
    if (!IsWellFormedSignatureBlock(lastBytes)) return SignatureCheckResult::NoSignature;
    const std::optional<Sha256Digest> digest = follower.Hash().Digest();
    const std::optional<AesBlock> expected =
        digest ? ExpectedSignature(follower.Cipher(), *digest) : std::nullopt;
    // A cipher failure at any earlier block also makes the whole file OperationError, even if the
    // last block could be computed.
    if (!expected || follower.OperationError()) return SignatureCheckResult::OperationError;
    return *expected == SignatureBlockBytes(lastBytes) ? SignatureCheckResult::Matched
                                                       : SignatureCheckResult::NotMatched;
}

std::optional<SSignatureLocation> LocateInOpenFile(CArchiveInputFile& file, const SignatureKey& key,
                                                   const SArchiveTaskHooks& hooks) {
    std::array<char, kSignatureBlockSize> last{};
    // A file of 37 bytes or fewer is still walked for its block count but is judged NoSignature.
    const bool hasLast = file.Size() > kSignatureBlockSize;
    if (hasLast && !file.ReadAt(file.Size() - kSignatureBlockSize, last)) {
        return SSignatureLocation{SignatureCheckResult::FileError, 0, 0};
    }
    CBlockFollower follower(key);
    CSignedContentFilter filter;
    auto content = [&follower](std::string_view bytes) { follower.Content(bytes); };
    auto run = [&follower](std::string_view bytes) { follower.Run(bytes); };
    const auto buffer = std::make_unique<char[]>(kArchivePieceSize);
    const FilePassEnd end = ReadFileInPieces(
        file, std::span<char>(buffer.get(), kArchivePieceSize), hooks, SArchiveProgress{0, 1, 0, 0},
        [&](std::string_view piece) {
            filter.Feed(piece, content, run);
            return true;
        });
    if (end == FilePassEnd::Stopped) return std::nullopt;
    SSignatureLocation& location = follower.Location();
    if (end != FilePassEnd::Complete) {
        location.result = SignatureCheckResult::FileError;
        return location;
    }
    // Without Finish, a trailing ";" would be missing from the hash and a cut-short final run
    // would go unchecked.
    filter.Finish(content, run);
    location.result = hasLast ? FinalVerdict(follower, std::string_view(last.data(), last.size()))
                              : SignatureCheckResult::NoSignature;
    return location;
}

}  // namespace

std::optional<SSignatureLocation> LocateSignatureMismatch(const std::string& path,
                                                          const SignatureKey& key,
                                                          const SArchiveTaskHooks& hooks) {
    CArchiveInputFile file;
    if (!file.Open(path)) return SSignatureLocation{SignatureCheckResult::FileError, 0, 0};
    try {
        return LocateInOpenFile(file, key, hooks);
    } catch (const std::bad_alloc&) {
        return SSignatureLocation{SignatureCheckResult::OperationError, 0, 0};
    }
}

}  // namespace trv
