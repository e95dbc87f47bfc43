#pragma once
// An archive file opened for reading.
//
// Only regular files are opened: a folder, a device or a pipe named as an input counts as a file
// that cannot be opened (a pipe would otherwise block the tool forever). Linux has no share modes,
// so a file another program is writing is read as it stands.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace trv {

// The tools read their inputs in pieces of this size. One large fixed buffer instead of the 64
// bytes a file could be read by keeps the system calls few; memory does not grow with the file.
inline constexpr std::size_t kArchivePieceSize = 256 * 1024;

class CArchiveInputFile {
public:
    CArchiveInputFile() = default;
    ~CArchiveInputFile();
    CArchiveInputFile(const CArchiveInputFile&) = delete;
    CArchiveInputFile& operator=(const CArchiveInputFile&) = delete;

    // False (errno set) when the path is not a regular file that can be read.
    bool Open(const std::string& path);
    void Close();

    // Size when the file was opened.
    std::uint64_t Size() const { return size_; }
    // Reads the next bytes: the count, 0 at the end of the file, -1 on a read error (errno set).
    std::ptrdiff_t Read(std::span<char> buffer);
    // Reads exactly buffer.size() bytes at offset; false when they cannot all be read.
    bool ReadAt(std::uint64_t offset, std::span<char> buffer);

    // True when both paths name the same existing file (also through links).
    static bool SameFile(const std::string& a, const std::string& b);

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

}  // namespace trv
