/*
 * Spreads one pass per file over a pool of threads, each taking the next untaken index from an
 * atomic counter. The passes share hooks that call the caller's hooks one at a time under a mutex
 * and set a stop flag, after which no worker takes another file.
 */
#include "archive/files_side_by_side.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace trv {

bool RunFilesSideBySide(std::size_t files, const SArchiveTaskHooks& hooks, unsigned workers,
                        const std::function<bool(std::size_t, const SArchiveTaskHooks&)>& pass) {
    if (workers == 0) workers = std::max(1u, std::thread::hardware_concurrency());
    // With 8 cores and 3 files, 3 threads run; with no files one still runs, and its loop ends at
    // once.
    workers = static_cast<unsigned>(std::min<std::size_t>(workers, std::max<std::size_t>(files, 1)));

    std::mutex hooksLock;
    std::atomic<bool> stopped{false};
    std::optional<SArchiveProgress> lastFile;  // the last report of the last file
    const SArchiveTaskHooks shared{
        [&] {
            const std::lock_guard lock(hooksLock);
            return stopped || hooks.StopRequested();
        },
        [&](const SArchiveProgress& progress) {
            const std::lock_guard lock(hooksLock);
            if (stopped || hooks.StopRequested()) {
                stopped = true;
                return;
            }
            if (progress.file + 1 == files) lastFile = progress;
            hooks.Report(progress);
        }};
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < files && !stopped; i = next++) {
            if (shared.StopRequested() || !pass(i, shared)) {
                stopped = true;
                return;
            }
        }
    };
    {
        std::vector<std::jthread> helpers;
        for (unsigned k = 1; k < workers; ++k) helpers.emplace_back(work);
        work();
    }
    if (stopped) return false;
    // Reports of other files may have come after the last file's, so its last report is given once
    // more to end the run on it.
    if (lastFile) hooks.Report(*lastFile);
    return true;
}

}  // namespace trv
