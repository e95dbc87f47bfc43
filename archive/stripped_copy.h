#pragma once
// Copying archive lines without their signature blocks, the common step of the signature removal
// and the merge: every line of the source, read with NormalizeArchiveLine in mode StripSignature,
// is written followed by CR LF unless it came out empty.
//
// The output always goes through a CReplacingFile, so the target name only ever holds a complete
// file: a stopped or failed run leaves the old target (or none) and no temporary file behind.

#include <memory>
#include <string>

#include "archive/archive_input_file.h"
#include "archive/file_pass.h"
#include "platform/replacing_file.h"

namespace trv {

// A replacing file with a write buffer.
class CArchiveOutputFile {
public:
    CArchiveOutputFile();
    CArchiveOutputFile(const CArchiveOutputFile&) = delete;
    CArchiveOutputFile& operator=(const CArchiveOutputFile&) = delete;

    // Creates the temporary file beside target; false (errno set) when it cannot be created.
    bool Open(const std::string& target) { return file_.Open(target); }
    // The bytes waiting to be written; append to it, then call Flush.
    std::string& Pending() { return pending_; }
    // Writes the pending bytes once they fill the buffer (force: whatever there is). False when
    // a write failed; every later write fails too.
    bool Flush(bool force = false);
    // Writes the rest and renames the file into place; false when that fails (the old target is
    // kept). An output destroyed without a successful Commit leaves the target untouched.
    bool Commit();

private:
    CReplacingFile file_;
    std::string pending_;
};

// Appends the source's lines, stripped of their blocks, to the output. The stop test and progress
// go through hooks after every piece read.
FilePassEnd CopyWithoutSignatures(CArchiveInputFile& source, CArchiveOutputFile& output,
                                  const SArchiveTaskHooks& hooks, const SArchiveProgress& progress);

}  // namespace trv
