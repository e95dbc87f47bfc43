#include "archive/signature_check.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "archive/archive_input_file.h"
#include "archive/file_pass.h"
#include "archive/signed_content.h"

namespace trv {
namespace {

std::optional<SignatureCheckResult> CheckOpenFile(CArchiveInputFile& file, const SignatureKey& key,
                                                  const SArchiveTaskHooks& hooks,
                                                  const SArchiveProgress& progress) {
    if (file.Size() <= kSignatureBlockSize) return SignatureCheckResult::NoSignature;
    std::array<char, kSignatureBlockSize> last{};
    if (!file.ReadAt(file.Size() - kSignatureBlockSize, last)) return SignatureCheckResult::FileError;
    const std::string_view block(last.data(), last.size());
    if (!IsWellFormedSignatureBlock(block)) return SignatureCheckResult::NoSignature;

    CSha256 hash;
    CSignedContentFilter filter;
    auto content = [&hash](std::string_view bytes) { hash.Update(bytes); };
    auto run = [](std::string_view) {};
    const auto buffer = std::make_unique<char[]>(kArchivePieceSize);
    const FilePassEnd end = ReadFileInPieces(
        file, std::span<char>(buffer.get(), kArchivePieceSize), hooks, progress,
        [&](std::string_view piece) {
            filter.Feed(piece, content, run);
            return true;
        });
    if (end == FilePassEnd::Stopped) return std::nullopt;
    if (end != FilePassEnd::Complete) return SignatureCheckResult::FileError;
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
    if (workers == 0) workers = std::max(1u, std::thread::hardware_concurrency());
    workers = static_cast<unsigned>(std::min<std::size_t>(workers, std::max<std::size_t>(files.size(), 1)));

    // The caller's hooks are called by one worker at a time, so they need not be thread-safe. Once
    // a stop is requested no worker reports again: the last report is the one the stop came at.
    std::mutex hooksLock;
    std::atomic<bool> stopped{false};
    std::optional<SArchiveProgress> lastFile;  // the last report of the last file
    const SArchiveTaskHooks shared{
        [&] {
            const std::lock_guard lock(hooksLock);
            return stopped || hooks.StopRequested();
        },
        [&](const SArchiveProgress& progress) {
            const std::lock_guard lock(hooksLock);
            if (stopped || hooks.StopRequested()) {
                stopped = true;
                return;
            }
            if (progress.file + 1 == files.size()) lastFile = progress;
            hooks.Report(progress);
        }};
    std::vector<std::optional<SignatureCheckResult>> results(files.size());
    std::atomic<std::size_t> next{0};
    // Each worker takes the next file not yet taken: files of different sizes keep every core busy.
    auto work = [&] {
        for (std::size_t i = next++; i < files.size() && !stopped; i = next++) {
            if (shared.StopRequested() ||
                !(results[i] = CheckOneOf(files[i], key, shared, SArchiveProgress{i, files.size(), 0, 0}))) {
                stopped = true;
                return;
            }
        }
    };
    {
        std::vector<std::jthread> helpers;
        for (unsigned k = 1; k < workers; ++k) helpers.emplace_back(work);
        work();
    }
    if (stopped) return std::nullopt;
    // Files end in any order; the progress ends, as a check of one file after the other does, with
    // the last file at its end.
    if (lastFile) hooks.Report(*lastFile);
    std::vector<SSignatureCheckEntry> entries;
    entries.reserve(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) entries.push_back({files[i], *results[i]});
    return entries;
}

}  // namespace trv
