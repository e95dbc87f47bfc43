/*
 * Holds the copy's progress for readers on other threads: counters are separate atomics and only
 * the name takes nameLock_, so a snapshot's fields can come from different moments.
 */
#include "operations/copy_progress.h"

namespace trv {

SCopyProgress CCopyProgress::Snapshot() const {
    SCopyProgress p;
    p.totalBytes = totalBytes_;
    p.fileDone = fileDone_;
    p.fileSize = fileSize_;
    p.doneBytes = doneBytes_;
    std::lock_guard lock(nameLock_);
    p.fileName = fileName_;
    return p;
}

void CCopyProgress::Reset() {
    totalBytes_ = fileDone_ = fileSize_ = doneBytes_ = 0;
    std::lock_guard lock(nameLock_);
    fileName_.clear();
}

void CCopyProgress::BeginFile(const std::string& name, std::uint64_t size) {
    {
        std::lock_guard lock(nameLock_);
        fileName_ = name;
    }
    fileSize_ = size;
    fileDone_ = 0;
}

unsigned FilePercent(std::uint64_t fileDone, std::uint64_t fileSize) {
    // For example, 512 of 2048 bytes gives 25 (the division truncates), and an empty file counts
    // as done.
    if (fileSize == 0) return 100;
    return static_cast<unsigned>(fileDone * 100 / fileSize);
}

}  // namespace trv
