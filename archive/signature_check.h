#pragma once
// Checking the line signature of archive files against a key.
//
// Only the block that ends a file is verified: it signs the whole file before it. The blocks of
// earlier lines count only by being left out of the signed content (signed_content.h), so a line
// whose block was damaged or removed still makes the last block fail.

#include <optional>
#include <string>
#include <vector>

#include "archive/archive_task.h"
#include "archive/signature_key.h"

namespace trv {

enum class SignatureCheckResult {
    NoSignature = 0,     // the file does not end with a well-formed block
    NotMatched = 1,      // the block is well-formed but does not fit the content and the key
    Matched = 2,         // the block fits
    FileError = 3,       // the file cannot be opened or read
    OperationError = 4,  // the cipher cannot be computed (resources exhausted)
};

// Verifies one file in a single pass with constant memory. None when the stop test answered true
// (asked after every piece read); the file is closed in every outcome.
std::optional<SignatureCheckResult> CheckFileSignature(const std::string& path,
                                                       const SignatureKey& key,
                                                       const SArchiveTaskHooks& hooks = {});

struct SSignatureCheckEntry {
    std::string path;
    SignatureCheckResult result;
};

// Checks the files, one entry each in the files' order. The files are checked side by side by
// `workers` threads (0: one per processor core), each taking the next file not yet taken; the
// hooks are called by one thread at a time, and progress reports of different files interleave;
// a completed check reports last the last file's last report.
// None when stopped (the stop test is also asked before each file): a stopped check has no
// results.
std::optional<std::vector<SSignatureCheckEntry>> CheckFileSignatures(
    const std::vector<std::string>& files, const SignatureKey& key,
    const SArchiveTaskHooks& hooks = {}, unsigned workers = 0);

}  // namespace trv
