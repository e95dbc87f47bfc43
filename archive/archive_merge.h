#pragma once
// Merging archive files into one: plain concatenation in the given order, every signature block
// removed, CR LF line ends, empty lines dropped; lines are neither sorted nor compared.

#include <string>
#include <vector>

#include "archive/archive_task.h"

namespace trv {

enum class MergeResult {
    Merged,             // the output holds every input that could be read
    Stopped,            // stopped; the output is unchanged (or still absent)
    OutputCreateError,  // the output (its temporary file) cannot be created
    OutputWriteError,   // the output could not be written or put in place; it is unchanged
    InputReadError,     // an input failed while being read; the output is unchanged
};

enum class MergeInputResult {
    Merged,     // its lines are in the output
    OpenError,  // it cannot be opened and contributes nothing
    ReadError,  // it failed while being read (the merge ends with InputReadError)
    NotReached, // the merge ended before it
};

struct SMergeReport {
    MergeResult result = MergeResult::Merged;
    std::vector<MergeInputResult> inputs;  // one per input, in input order
};

// Writes the merge of inputs to output through a temporary file in the output's folder, renamed
// into place only when complete. The output may be one of the inputs: that input is read whole
// before it is replaced. The caller must not delete an existing output beforehand.
SMergeReport MergeArchiveFiles(const std::vector<std::string>& inputs, const std::string& output,
                               const SArchiveTaskHooks& hooks = {});

}  // namespace trv
