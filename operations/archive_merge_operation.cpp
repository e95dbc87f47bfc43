/*
 * Runs the merge with the operation's hooks; only a Stopped result returns false, and any other
 * result returns true.
 */
#include "operations/archive_merge_operation.h"

namespace trv {

bool CMergeFilesOperation::Run(CEvent* stopEvent) {
    Start(stopEvent);
    report_ = MergeArchiveFiles(input_.inputs, input_.output, Hooks(input_.inputs));
    return report_.result != MergeResult::Stopped;
}

}  // namespace trv
