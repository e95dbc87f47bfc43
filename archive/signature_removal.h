#pragma once
// Writing copies of archive files without their signature blocks into an output folder.

#include <functional>
#include <string>
#include <vector>

#include "archive/archive_task.h"

namespace trv {

enum class SignatureRemovalResult {
    Written,            // the target holds the copy without blocks
    Skipped,            // the target existed and the user chose to skip it
    TargetIsSource,     // the target would be the source itself; refused so the signed original stays
    SourceOpenError,    // the source cannot be opened; no target was created
    TargetCreateError,  // the target (its temporary file) cannot be created
    ReadError,          // the source could not be read to its end; the target is unchanged
    WriteError,         // the copy could not be written or put in place; the target is unchanged
};

// The answer to "the target exists already" (the file-copy question without its append choices).
enum class ExistingTargetChoice { Overwrite, OverwriteAll, Skip, SkipAll, Cancel };

// Asked with the target's path when the target exists, unless overwrite all or skip all is on.
using ExistingTargetQuestion = std::function<ExistingTargetChoice(const std::string& target)>;

struct SSignatureRemovalEntry {
    std::string source;
    std::string target;
    SignatureRemovalResult result;
};

struct SSignatureRemovalReport {
    ArchiveRunEnd end = ArchiveRunEnd::Completed;
    // One entry per file handled, in input order; a stop or cancel ends the list at the file it
    // came at, which gets no entry.
    std::vector<SSignatureRemovalEntry> files;
};

// For each source in order, writes outputFolder/<its name> without signature blocks, with CR LF
// line ends and without empty lines. Each target is written through a temporary file in the
// output folder and renamed into place when complete, so a stop or failure never leaves a half
// file under a target name. Without a question callback an existing target is skipped.
SSignatureRemovalReport RemoveSignatures(const std::vector<std::string>& sources,
                                         const std::string& outputFolder,
                                         const ExistingTargetQuestion& askExisting,
                                         const SArchiveTaskHooks& hooks = {});

}  // namespace trv
