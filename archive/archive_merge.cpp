/*
 * Concatenates archive inputs into one output file. MergeArchiveFiles opens the output, then
 * MergeInto copies each input in order through CopyWithoutSignatures and commits the output only
 * after the last one. A stop request is checked before the output is opened and before each input.
 * Each input's result starts as NotReached and is overwritten as it is reached; for example, if
 * the second of three inputs cannot be opened, the results are Merged, OpenError, Merged and the
 * merge still ends as Merged.
 */
#include "archive/archive_merge.h"

#include "archive/stripped_copy.h"

namespace trv {
namespace {

MergeResult MergeInto(CArchiveOutputFile& out, const std::vector<std::string>& inputs,
                      const SArchiveTaskHooks& hooks, std::vector<MergeInputResult>& results) {
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        if (hooks.StopRequested()) return MergeResult::Stopped;
        CArchiveInputFile input;
        // An input that cannot be opened is skipped, and the merge goes on.
        if (!input.Open(inputs[i])) {
            results[i] = MergeInputResult::OpenError;
            continue;
        }
        switch (CopyWithoutSignatures(input, out, hooks, SArchiveProgress{i, inputs.size(), 0, 0})) {
            // Each early return skips Commit, so the output is not put in place.
            case FilePassEnd::Stopped: return MergeResult::Stopped;
            case FilePassEnd::WriteError: return MergeResult::OutputWriteError;
            case FilePassEnd::ReadError:
                // Half an input in the output would pass unnoticed (and could replace that very
                // input): the merge ends and the output stays as it was.
                results[i] = MergeInputResult::ReadError;
                return MergeResult::InputReadError;
            case FilePassEnd::Complete: break;
        }
        results[i] = MergeInputResult::Merged;
    }
    // A failed commit is reported as a write error, even though every input was read.
    return out.Commit() ? MergeResult::Merged : MergeResult::OutputWriteError;
}

}  // namespace

SMergeReport MergeArchiveFiles(const std::vector<std::string>& inputs, const std::string& output,
                               const SArchiveTaskHooks& hooks) {
    SMergeReport report;
    report.inputs.assign(inputs.size(), MergeInputResult::NotReached);
    // Stopping here returns before any output file is created.
    if (hooks.StopRequested()) {
        report.result = MergeResult::Stopped;
        return report;
    }
    CArchiveOutputFile out;
    if (!out.Open(output)) {
        report.result = MergeResult::OutputCreateError;
        return report;
    }
    report.result = MergeInto(out, inputs, hooks, report.inputs);
    return report;
}

}  // namespace trv
