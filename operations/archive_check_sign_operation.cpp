/*
 * Checks the signatures of archive files and turns each file's outcome into a result entry.
 * Without locateMismatch a single call checks every file. With it, RunFilesSideBySide runs the
 * locating pass on each file on its own, and each task writes only its own slot of the presized
 * vector, which keeps the input order. A stop at any point leaves results_ empty.
 */
#include "operations/archive_check_sign_operation.h"

#include "archive/files_side_by_side.h"
#include "archive/signature_location.h"

namespace trv {

bool CCheckDigitalSignOperation::Run(CEvent* stopEvent) {
    Start(stopEvent);
    results_ = input_.locateMismatch ? CheckAndLocate() : CheckOnly();
    return results_.has_value();
}

std::optional<std::vector<SCheckDigitalSignEntry>> CCheckDigitalSignOperation::CheckOnly() {
    const auto checked = CheckFileSignatures(input_.files, input_.key, Hooks(input_.files));
    if (!checked) return std::nullopt;
    std::vector<SCheckDigitalSignEntry> results;
    results.reserve(checked->size());
    // The plain check locates nothing, so the line is always 0.
    for (const SSignatureCheckEntry& entry : *checked) results.push_back({entry.path, entry.result, 0});
    return results;
}

std::optional<std::vector<SCheckDigitalSignEntry>> CCheckDigitalSignOperation::CheckAndLocate() {
    const std::vector<std::string>& files = input_.files;
    std::vector<SCheckDigitalSignEntry> results(files.size());
    const bool completed = RunFilesSideBySide(
        files.size(), Hooks(files), 0, [&](std::size_t i, const SArchiveTaskHooks& shared) {
            // The locating pass reads one file; the run's report names the file in the run.
            const SArchiveTaskHooks fileHooks{
                shared.stopRequested, [&shared, i, n = files.size()](const SArchiveProgress& p) {
                    // The locating pass reports bytes within its one file; wrapping it with i and
                    // n turns that into a position in the run, such as file 2 of 5.
                    shared.Report(SArchiveProgress{i, n, p.fileDone, p.fileSize});
                }};
            const auto location = LocateSignatureMismatch(files[i], input_.key, fileHooks);
            if (!location) return false;
            const std::uint64_t line =
                location->result == SignatureCheckResult::NotMatched ? location->firstMismatchLine : 0;
            results[i] = {files[i], location->result, line};
            return true;
        });
    if (!completed) return std::nullopt;
    return results;
}

}  // namespace trv
