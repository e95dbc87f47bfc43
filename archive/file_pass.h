#pragma once
// One pass over an open input file, piece by piece, with the stop test and progress of the run.

#include <span>
#include <string_view>

#include "archive/archive_input_file.h"
#include "archive/archive_task.h"

namespace trv {

enum class FilePassEnd { Complete, Stopped, ReadError, WriteError };

// Hands every piece of the file (from its current position to its end) to onPiece, which returns
// false when it could not deliver the piece (its output failed: the pass ends with WriteError).
// After each piece the progress is reported and the stop test is asked.
template <class OnPiece>
FilePassEnd ReadFileInPieces(CArchiveInputFile& file, std::span<char> buffer,
                             const SArchiveTaskHooks& hooks, SArchiveProgress progress,
                             OnPiece&& onPiece) {
    progress.fileDone = 0;
    progress.fileSize = file.Size();
    for (;;) {
        const std::ptrdiff_t n = file.Read(buffer);
        if (n < 0) return FilePassEnd::ReadError;
        if (n == 0) return FilePassEnd::Complete;
        if (!onPiece(std::string_view(buffer.data(), static_cast<std::size_t>(n)))) {
            return FilePassEnd::WriteError;
        }
        progress.fileDone += static_cast<std::uint64_t>(n);
        hooks.Report(progress);
        if (hooks.StopRequested()) return FilePassEnd::Stopped;
    }
}

}  // namespace trv
