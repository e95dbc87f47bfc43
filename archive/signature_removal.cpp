#include "archive/signature_removal.h"

#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "archive/stripped_copy.h"

namespace trv {
namespace {

std::string TargetPath(const std::string& folder, const std::string& source) {
    // A local name may hold a backslash: only "/" separates folders here.
    const std::string name = std::filesystem::path(source).filename().string();
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool Exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;  // a dangling link counts: the copy would replace it
}

// What to do with a target, from the question's flags; Cancel ends the run.
class CExistingTargetPolicy {
public:
    explicit CExistingTargetPolicy(const ExistingTargetQuestion& ask) : ask_(ask) {}

    // True to process, false to skip; sets cancelled() when the user cancelled.
    bool Process(const std::string& target) {
        if (overwriteAll_ || !Exists(target)) return true;
        if (skipAll_ || !ask_) return false;
        switch (ask_(target)) {
            case ExistingTargetChoice::OverwriteAll: overwriteAll_ = true; return true;
            case ExistingTargetChoice::Overwrite: return true;
            case ExistingTargetChoice::SkipAll: skipAll_ = true; return false;
            case ExistingTargetChoice::Skip: return false;
            case ExistingTargetChoice::Cancel: cancelled_ = true; return false;
        }
        return false;
    }
    bool Cancelled() const { return cancelled_; }

private:
    const ExistingTargetQuestion& ask_;
    bool overwriteAll_ = false;
    bool skipAll_ = false;
    bool cancelled_ = false;
};

// Writes one copy. The source is opened before the target is created, so an unreadable source
// leaves nothing behind. Stopped is reported as an empty optional.
std::optional<SignatureRemovalResult> WriteCopy(const std::string& source, const std::string& target,
                                                const SArchiveTaskHooks& hooks,
                                                const SArchiveProgress& progress) {
    CArchiveInputFile input;
    if (!input.Open(source)) return SignatureRemovalResult::SourceOpenError;
    CArchiveOutputFile output;
    if (!output.Open(target)) return SignatureRemovalResult::TargetCreateError;
    if (hooks.StopRequested()) return std::nullopt;
    switch (CopyWithoutSignatures(input, output, hooks, progress)) {
        case FilePassEnd::Stopped: return std::nullopt;
        case FilePassEnd::ReadError: return SignatureRemovalResult::ReadError;
        case FilePassEnd::WriteError: return SignatureRemovalResult::WriteError;
        case FilePassEnd::Complete: break;
    }
    return output.Commit() ? SignatureRemovalResult::Written : SignatureRemovalResult::WriteError;
}

}  // namespace

SSignatureRemovalReport RemoveSignatures(const std::vector<std::string>& sources,
                                         const std::string& outputFolder,
                                         const ExistingTargetQuestion& askExisting,
                                         const SArchiveTaskHooks& hooks) {
    SSignatureRemovalReport report;
    CExistingTargetPolicy policy(askExisting);
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (hooks.StopRequested()) {
            report.end = ArchiveRunEnd::Stopped;
            return report;
        }
        const std::string& source = sources[i];
        std::string target = TargetPath(outputFolder, source);
        // The output folder holds the source itself: writing would replace the signed original.
        if (CArchiveInputFile::SameFile(source, target)) {
            report.files.push_back({source, std::move(target), SignatureRemovalResult::TargetIsSource});
            continue;
        }
        if (!policy.Process(target)) {
            if (policy.Cancelled()) {
                report.end = ArchiveRunEnd::Cancelled;
                return report;
            }
            report.files.push_back({source, std::move(target), SignatureRemovalResult::Skipped});
            continue;
        }
        const std::optional<SignatureRemovalResult> result =
            WriteCopy(source, target, hooks, SArchiveProgress{i, sources.size(), 0, 0});
        if (!result) {
            report.end = ArchiveRunEnd::Stopped;
            return report;
        }
        report.files.push_back({source, std::move(target), *result});
    }
    return report;
}

}  // namespace trv
