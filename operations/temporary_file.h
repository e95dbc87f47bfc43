#pragma once
// CTemporaryFile: a new, uniquely named file in the user's temporary folder ($TMPDIR, else /tmp),
// open for reading and writing. The file is closed and removed when the object goes, so a
// temporary copy never outlives its owner; copy it elsewhere to keep it.

#include <optional>
#include <string>

namespace trv {

class CTemporaryFile {
public:
    // An empty file whose name begins with prefix; none (errno set) when it cannot be made.
    static std::optional<CTemporaryFile> Create(const std::string& prefix);

    ~CTemporaryFile();
    CTemporaryFile(CTemporaryFile&& other) noexcept;
    CTemporaryFile& operator=(CTemporaryFile&& other) noexcept;
    CTemporaryFile(const CTemporaryFile&) = delete;
    CTemporaryFile& operator=(const CTemporaryFile&) = delete;

    int Fd() const { return fd_; }
    const std::string& Path() const { return path_; }

    // Moves the file position back to the start; false (errno set) on failure.
    bool Rewind() const;

private:
    CTemporaryFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    void Close();

    int fd_ = -1;
    std::string path_;
};

}  // namespace trv
