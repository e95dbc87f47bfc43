#pragma once
// How a caller steers a long archive tool: a stop test and a progress report.
//
// The tools run on a worker thread of the operation framework. They call the stop test before each
// input file and after every piece read (at most kArchivePieceSize bytes), and report progress
// after every piece. Both callbacks are optional; they run on the tool's own thread, so whatever
// they share with another thread must be atomic or locked.

#include <cstddef>
#include <cstdint>
#include <functional>

namespace trv {

struct SArchiveProgress {
    std::size_t file = 0;        // index of the input file being read
    std::size_t files = 0;       // number of input files
    std::uint64_t fileDone = 0;  // bytes of that file read so far
    std::uint64_t fileSize = 0;  // its size when it was opened
};

struct SArchiveTaskHooks {
    std::function<bool()> stopRequested;
    std::function<void(const SArchiveProgress&)> progress;

    bool StopRequested() const { return stopRequested && stopRequested(); }
    void Report(const SArchiveProgress& p) const {
        if (progress) progress(p);
    }
};

// How a run over several files ended.
enum class ArchiveRunEnd {
    Completed,  // every input file was handled (each with its own result)
    Stopped,    // the stop test answered true; nothing half-written was left under a target name
    Cancelled,  // the user chose "cancel" at the question about an existing target
};

}  // namespace trv
