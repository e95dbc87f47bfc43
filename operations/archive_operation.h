#pragma once
// CArchiveOperation: the base of the operations that run an archive tool (signature check and
// removal, merge, extremes, range selection) on a worker thread.
//
// The tool's stop test is the operation's stop event, so Cancel() from any thread ends the tool
// after the piece it is reading (at most 256 KiB). Progress is kept as a locked snapshot that a
// window's timer or the console may read from any thread while the tool runs; a listener, when
// set before Run, is told of every report on the worker thread.
//
// A concrete operation takes its input records at construction, runs the tool in Run() and keeps
// the result for the caller to read after Run() has returned. Run() returns false when it was
// stopped; the result then is absent or marked as stopped, as each operation says.

#include <functional>
#include <mutex>

#include "archive/archive_task.h"
#include "operations/long_run_operation.h"

namespace trv {

class CArchiveOperation : public CLongRunOperation {
public:
    using ProgressListener = std::function<void(const SArchiveProgress&)>;

    // The latest progress report; all zero before the first. Safe from any thread.
    SArchiveProgress Progress() const;

    // Called on the worker thread after every report; set it before Run. It must not block:
    // the tool waits for it.
    void SetProgressListener(ProgressListener listener) { listener_ = std::move(listener); }

protected:
    // The hooks to hand to the tool: the stop event as stop test, progress into the snapshot.
    SArchiveTaskHooks Hooks();

private:
    void Report(const SArchiveProgress& progress);

    mutable std::mutex progressLock_;
    SArchiveProgress progress_;
    ProgressListener listener_;
};

}  // namespace trv
