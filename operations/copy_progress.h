#pragma once
// The progress of a card copy, written by the worker and read by whoever shows it. Counters are
// atomics and the file name is guarded, so a reader on another thread never sees a torn value.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace trv {

struct SCopyProgress {
    std::uint64_t totalBytes = 0;  // card sizes of all files the scan found
    std::uint64_t fileDone = 0;    // bytes of the current file present locally
    std::uint64_t fileSize = 0;    // card size of the current file
    std::uint64_t doneBytes = 0;   // bytes of the run that are done (copied, complete or skipped)
    std::string fileName;          // name of the current file
};

class CCopyProgress {
public:
    SCopyProgress Snapshot() const;

    void Reset();
    void AddTotal(std::uint64_t bytes) { totalBytes_ += bytes; }
    void BeginFile(const std::string& name, std::uint64_t size);
    void SetFileDone(std::uint64_t bytes) { fileDone_ = bytes; }
    void AddFileDone(std::uint64_t bytes) { fileDone_ += bytes; }
    void AddDone(std::uint64_t bytes) { doneBytes_ += bytes; }

    std::uint64_t FileDone() const { return fileDone_; }
    std::uint64_t FileSize() const { return fileSize_; }

private:
    std::atomic<std::uint64_t> totalBytes_{0}, fileDone_{0}, fileSize_{0}, doneBytes_{0};
    mutable std::mutex nameLock_;
    std::string fileName_;
};

// The percentage of a file shown on the console: fileDone * 100 / fileSize, 100 for an empty file.
unsigned FilePercent(std::uint64_t fileDone, std::uint64_t fileSize);

}  // namespace trv
