/*
 * Builds the hooks that connect an archive tool to the operation's stop event and progress state.
 */
#include "operations/archive_operation.h"

namespace trv {

SArchiveTaskHooks CArchiveOperation::Hooks(const std::vector<std::string>& files) {
    SArchiveTaskHooks hooks;
    hooks.stopRequested = [this] { return IsStopped(); };
    // The lambda keeps a reference to files, so the vector must outlive every use of the hooks; a
    // file index past its end shows an empty current path.
    hooks.progress = [this, &files](const SArchiveProgress& report) {
        ProgressState().Update([&files, &report](SOperationProgress& p) {
            p.done = report.file;
            p.total = report.files;
            p.current = report.file < files.size() ? files[report.file] : std::string();
            p.currentDone = report.fileDone;
            p.currentSize = report.fileSize;
        });
    };
    return hooks;
}

}  // namespace trv
