#pragma once
// CDeleteFilesFoldersOperation: deletes files and folders on the PC, the file manager's deletion
// in its PC panel.
//
// The input is the list of entries, each with its full local path and its kind: a file is
// deleted, a folder with everything in it, the ".." row is passed over. Symbolic links are
// removed as links; what a link points to is never touched. What cannot be deleted stays and the
// run goes on; FailedCount() tells how many entries were not deleted whole, so that the window
// can say so in one line. Cancel() ends the run after the entry in progress.

#include <cstddef>
#include <vector>

#include "operations/copy_files_folders_operation.h"
#include "operations/long_run_operation.h"

namespace trv {

class CDeleteFilesFoldersOperation : public CLongRunOperation {
public:
    explicit CDeleteFilesFoldersOperation(std::vector<CFileFolderInfo> entries);

    // False when stopped (before the first entry or between two).
    bool Run(CEvent* stopEvent) override;

    // Progress(): done and total count entries, the current item is the entry's path; each
    // entry's outcome is Done, Skipped (the ".." row) or Failed (something of it stayed).

    // Entries of which something stayed; read after Run() has returned.
    std::size_t FailedCount() const { return failed_; }

private:
    std::vector<CFileFolderInfo> entries_;
    std::size_t failed_ = 0;
};

}  // namespace trv
