#include "operations/archive_check_sign_operation.h"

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
    for (const SSignatureCheckEntry& entry : *checked) results.push_back({entry.path, entry.result, 0});
    return results;
}

std::optional<std::vector<SCheckDigitalSignEntry>> CCheckDigitalSignOperation::CheckAndLocate() {
    std::vector<SCheckDigitalSignEntry> results;
    results.reserve(input_.files.size());
    SArchiveTaskHooks hooks = Hooks(input_.files);
    for (std::size_t i = 0; i < input_.files.size(); ++i) {
        if (hooks.StopRequested()) return std::nullopt;
        // The locating pass reads one file at a time; the run's report names the file in the run.
        SArchiveTaskHooks fileHooks = hooks;
        fileHooks.progress = [&hooks, i, n = input_.files.size()](const SArchiveProgress& p) {
            hooks.Report(SArchiveProgress{i, n, p.fileDone, p.fileSize});
        };
        const auto location = LocateSignatureMismatch(input_.files[i], input_.key, fileHooks);
        if (!location) return std::nullopt;
        const std::uint64_t line =
            location->result == SignatureCheckResult::NotMatched ? location->firstMismatchLine : 0;
        results.push_back({input_.files[i], location->result, line});
    }
    return results;
}

}  // namespace trv
