#pragma once
// Writes a file so that its target name only ever holds a complete file.
//
// The bytes go to a temporary file in the target's own folder (a rename across file systems would
// fail); the kernel is asked to start writing them to the disk as they pile up, and Commit() flushes
// the rest and renames the temporary file over the target. A replacing file that is destroyed
// without a successful Commit() removes its temporary file, so an interrupted or failed write
// leaves the old target untouched and no half file behind.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace trv {

class CReplacingFile {
public:
    CReplacingFile() = default;
    ~CReplacingFile();
    CReplacingFile(const CReplacingFile&) = delete;
    CReplacingFile& operator=(const CReplacingFile&) = delete;

    // Creates the temporary file beside target. False (errno set) when it cannot be created.
    bool Open(const std::string& target);
    bool Write(const void* data, std::size_t size);
    bool Write(std::string_view text) { return Write(text.data(), text.size()); }
    // Flushes, closes and renames over the target. False (errno set) on any failure; the
    // temporary file is then removed and the target keeps its old content.
    bool Commit();
    // Drops what was written; the target is untouched.
    void Discard();

    const std::string& TemporaryPath() const { return tempPath_; }

private:
    // Asks the kernel to start writing what was written since the last call, once enough piled up.
    void StartWriteback();

    int fd_ = -1;
    bool failed_ = false;
    std::uint64_t written_ = 0;
    std::uint64_t writebackStarted_ = 0;
    std::string target_;
    std::string tempPath_;
};

// Writes the whole text to path through a replacing file. False (errno set) on failure.
bool WriteFileReplacing(const std::string& path, std::string_view content);

}  // namespace trv
