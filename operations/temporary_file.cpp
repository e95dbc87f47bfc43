/*
 * Creates a uniquely named file in the temporary folder with mkostemp and owns its descriptor. The
 * only owner is a movable, non-copyable object, and Close, run from the destructor and before a
 * move assignment, both closes the descriptor and unlinks the path.
 */
#include "operations/temporary_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

namespace trv {

std::optional<CTemporaryFile> CTemporaryFile::Create(const std::string& prefix) {
    std::error_code error;
    // On failure, errno carries the error code's value so that callers see the same errno contract
    // as the mkostemp failure below.
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) {
        errno = error.value();
        return std::nullopt;
    }
    // With the prefix "sync", the pattern is "<temp folder>/syncXXXXXX"; mkostemp replaces the six
    // X's in place, which is why it needs the writable, NUL-terminated copy below.
    const std::string pattern = (folder / (prefix + "XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // O_CLOEXEC keeps the descriptor from leaking into child processes.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    return CTemporaryFile(fd, std::string(name.data()));
}

CTemporaryFile::~CTemporaryFile() { Close(); }

CTemporaryFile::CTemporaryFile(CTemporaryFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::exchange(other.path_, {})) {}

CTemporaryFile& CTemporaryFile::operator=(CTemporaryFile&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::exchange(other.path_, {});
    }
    return *this;
}

// lseek returns the new offset, which is 0 exactly on success.
bool CTemporaryFile::Rewind() const { return ::lseek(fd_, 0, SEEK_SET) == 0; }

void CTemporaryFile::Close() {
    // This makes repeated calls, and calls on moved-from objects, harmless.
    if (fd_ < 0) return;
    ::close(fd_);
    ::unlink(path_.c_str());
    fd_ = -1;
}

}  // namespace trv
