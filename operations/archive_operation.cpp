#include "operations/archive_operation.h"

namespace trv {

SArchiveProgress CArchiveOperation::Progress() const {
    std::lock_guard guard(progressLock_);
    return progress_;
}

SArchiveTaskHooks CArchiveOperation::Hooks() {
    SArchiveTaskHooks hooks;
    hooks.stopRequested = [this] { return IsStopped(); };
    hooks.progress = [this](const SArchiveProgress& p) { Report(p); };
    return hooks;
}

void CArchiveOperation::Report(const SArchiveProgress& progress) {
    {
        std::lock_guard guard(progressLock_);
        progress_ = progress;
    }
    if (listener_) listener_(progress);
}

}  // namespace trv
