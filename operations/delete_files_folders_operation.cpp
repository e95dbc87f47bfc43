/*
 * Deletes local entries in input order with DeleteFolderTree, counting each failed one in failed_.
 * The stop is checked only before the first entry and after each one, so an entry once begun is
 * finished.
 */
#include "operations/delete_files_folders_operation.h"

#include "platform/paths.h"

namespace trv {

CDeleteFilesFoldersOperation::CDeleteFilesFoldersOperation(std::vector<CFileFolderInfo> entries)
    : entries_(std::move(entries)) {
    ProgressState().SetTotal(entries_.size());
}

bool CDeleteFilesFoldersOperation::Run(CEvent* stopEvent) {
    Start(stopEvent);
    if (IsStopped()) return false;
    for (const CFileFolderInfo& entry : entries_) {
        COperationProgress& progress = ProgressState();
        progress.BeginItem(entry.fullPath);
        // Rows marked ".." and entries with an empty path stay Skipped and are not counted as
        // failed.
        EItemOutcome outcome = EItemOutcome::Skipped;
        // The parent row is where the selection lives, never something to delete.
        if (entry.kind != CFileFolderInfo::kParent && !entry.fullPath.empty()) {
            outcome = DeleteFolderTree(entry.fullPath) ? EItemOutcome::Done : EItemOutcome::Failed;
            if (outcome == EItemOutcome::Failed) ++failed_;
        }
        progress.AddDone(1);
        progress.EndItem(outcome);
        if (IsStopped()) return false;
    }
    return true;
}

}  // namespace trv
