#pragma once
// CArchiveOperation: the base of the operations that run an archive tool (signature check and
// removal, merge, extremes, range selection) on a worker thread.
//
// The tool's stop test is the operation's stop event, so Cancel() from any thread ends the tool
// after the piece it is reading (at most 256 KiB). The tool's progress reports become the
// operation's progress: done and total count the input files (done is the index of the file being
// read), the current item is that file's path with the bytes read of it. The result of each file
// is in the operation's own report, read after the run.
//
// A concrete operation takes its input records at construction, runs the tool in Run() and keeps
// the result for the caller to read after Run() has returned. Run() returns false when it was
// stopped; the result then is absent or marked as stopped, as each operation says.

#include <string>
#include <vector>

#include "archive/archive_task.h"
#include "operations/long_run_operation.h"

namespace trv {

class CArchiveOperation : public CLongRunOperation {
protected:
    // The hooks to hand to the tool that reads these files: the stop event as stop test, its
    // reports into the progress.
    SArchiveTaskHooks Hooks(const std::vector<std::string>& files);
};

}  // namespace trv
