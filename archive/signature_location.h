#pragma once
// Finding where a signed file was changed.
//
// Every signed line's block signs the file up to that line (its signed content before the
// block), so the first block that no longer fits the content before it names the line where the
// file was changed: a byte changed on line 93 leaves the blocks of lines 1 to 92 fitting and
// breaks those of 93 on. A block removed from a line breaks the next block; a damaged block (not
// of the exact form) breaks itself.

#include <cstdint>
#include <optional>
#include <string>

#include "archive/archive_task.h"
#include "archive/signature_check.h"
#include "archive/signature_key.h"

namespace trv {

struct SSignatureLocation {
    // The verdict on the whole file, the same as CheckFileSignature gives.
    SignatureCheckResult result = SignatureCheckResult::NoSignature;
    // 1-based line of the first block that does not fit the content before it; 0 when every
    // block fits or the file has none.
    std::uint64_t firstMismatchLine = 0;
    // Number of blocks (runs beginning with ";#") found.
    std::uint64_t blocks = 0;
};

// One pass over the file with constant memory; none when stopped.
std::optional<SSignatureLocation> LocateSignatureMismatch(const std::string& path,
                                                          const SignatureKey& key,
                                                          const SArchiveTaskHooks& hooks = {});

}  // namespace trv
