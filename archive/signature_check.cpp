/*
 * Checks a file's signature: its last kSignatureBlockSize bytes must form a well-formed block, and
 * the SHA-256 digest of what CSignedContentFilter hands to its content callback, passed with the
 * key through an AES-128 encryptor, must equal the block's bytes. A list is checked through
 * RunFilesSideBySide, each result kept in the slot of its index so the entries keep the input
 * order. A stop anywhere gives no result.
 */
#include "archive/signature_check.h"

#include <memory>

#include "archive/archive_input_file.h"
#include "archive/file_pass.h"
#include "archive/files_side_by_side.h"
#include "archive/signed_content.h"

namespace trv {
namespace {

std::optional<SignatureCheckResult> CheckOpenFile(CArchiveInputFile& file, const SignatureKey& key,
                                                  const SArchiveTaskHooks& hooks,
                                                  const SArchiveProgress& progress) {
    // A file of at most one block, an empty one included, counts as unsigned before anything is
    // read.
    if (file.Size() <= kSignatureBlockSize) return SignatureCheckResult::NoSignature;
    std::array<char, kSignatureBlockSize> last{};
    // A failed read of the last block is a file error, not a missing signature.
    if (!file.ReadAt(file.Size() - kSignatureBlockSize, last)) return SignatureCheckResult::FileError;
    const std::string_view block(last.data(), last.size());
    if (!IsWellFormedSignatureBlock(block)) return SignatureCheckResult::NoSignature;

    CSha256 hash;
    CSignedContentFilter filter;
    auto content = [&hash](std::string_view bytes) { hash.Update(bytes); };
    // Whatever the filter hands to this second callback is dropped and never hashed.
    auto run = [](std::string_view) {};
    const auto buffer = std::make_unique<char[]>(kArchivePieceSize);
    const FilePassEnd end = ReadFileInPieces(
        file, std::span<char>(buffer.get(), kArchivePieceSize), hooks, progress,
        [&](std::string_view piece) {
            filter.Feed(piece, content, run);
            return true;
        });
    // A stop gives none, so a partial hash never becomes a result; a read error is a file error.
    if (end == FilePassEnd::Stopped) return std::nullopt;
    if (end != FilePassEnd::Complete) return SignatureCheckResult::FileError;
    // Finish runs only after a complete pass, and before the digest is taken.
    filter.Finish(content, run);

    const std::optional<Sha256Digest> digest = hash.Digest();
    if (!digest) return SignatureCheckResult::OperationError;
    CAes128Encryptor cipher(key);
    const std::optional<AesBlock> expected = ExpectedSignature(cipher, *digest);
    if (!expected) return SignatureCheckResult::OperationError;
    return *expected == SignatureBlockBytes(block) ? SignatureCheckResult::Matched
                                                   : SignatureCheckResult::NotMatched;
}

std::optional<SignatureCheckResult> CheckOneOf(const std::string& path, const SignatureKey& key,
                                               const SArchiveTaskHooks& hooks,
                                               const SArchiveProgress& progress) {
    CArchiveInputFile file;
    if (!file.Open(path)) return SignatureCheckResult::FileError;
    // Running out of memory anywhere in the check, the piece buffer included, is an operation
    // error.
    try {
        return CheckOpenFile(file, key, hooks, progress);
    } catch (const std::bad_alloc&) {
        return SignatureCheckResult::OperationError;
    }
}

}  // namespace

std::optional<SignatureCheckResult> CheckFileSignature(const std::string& path,
                                                       const SignatureKey& key,
                                                       const SArchiveTaskHooks& hooks) {
    return CheckOneOf(path, key, hooks, SArchiveProgress{0, 1, 0, 0});
}

std::optional<std::vector<SSignatureCheckEntry>> CheckFileSignatures(
    const std::vector<std::string>& files, const SignatureKey& key, const SArchiveTaskHooks& hooks,
    unsigned workers) {
    std::vector<std::optional<SignatureCheckResult>> results(files.size());
    const bool completed = RunFilesSideBySide(
        files.size(), hooks, workers, [&](std::size_t i, const SArchiveTaskHooks& shared) {
            results[i] = CheckOneOf(files[i], key, shared, SArchiveProgress{i, files.size(), 0, 0});
            // A stopped check answers false, which ends the whole run.
            return results[i].has_value();
        });
    if (!completed) return std::nullopt;
    std::vector<SSignatureCheckEntry> entries;
    entries.reserve(files.size());
    // A completed run called the pass for every index, and a pass answered true only with a value
    // stored, so every slot holds one.
    for (std::size_t i = 0; i < files.size(); ++i) entries.push_back({files[i], *results[i]});
    return entries;
}

}  // namespace trv
