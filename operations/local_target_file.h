#pragma once
// The local side of a card file copy: the file opened for writing and held exclusively for the
// copy (another program holding it means "skip it"), with a read-only file made writable for the
// copy and given back its permissions afterwards.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace trv {

class CLocalTargetFile {
public:
    CLocalTargetFile() = default;
    ~CLocalTargetFile();
    CLocalTargetFile(const CLocalTargetFile&) = delete;
    CLocalTargetFile& operator=(const CLocalTargetFile&) = delete;

    // Opens or creates the file for writing and locks it. False (errno set) when it cannot;
    // errno is EBUSY when another program holds the file's lock.
    bool Open(const std::string& path);

    int Fd() const { return fd_; }
    std::optional<std::uint64_t> Size() const;
    bool Truncate();
    bool SeekToEnd();
    // The bytes [offset, offset + count) of the file as it stands.
    std::optional<std::vector<std::uint8_t>> ReadAt(std::uint64_t offset, std::size_t count) const;

private:
    void Close();

    int fd_ = -1;
    std::string path_;
    std::optional<mode_t> restoreMode_;
};

}  // namespace trv
