/*
 * Holds the local copy target as a POSIX descriptor: Open makes a read-only file writable, opens
 * it without following links and takes a non-blocking exclusive flock; Close, run by the
 * destructor and at the start of each Open, releases it and restores the mode.
 */
#include "operations/local_target_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace trv {

CLocalTargetFile::~CLocalTargetFile() { Close(); }

bool CLocalTargetFile::Open(const std::string& path) {
    Close();
    path_ = path;
    struct stat st {};
    // A read-only file is made writable for the copy and gets its permissions back afterwards.
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)) {
        // The mode is kept only when chmod worked, so Close never changes permissions Open did not
        // change.
        if (chmod(path.c_str(), (st.st_mode | S_IWUSR) & 07777) == 0) restoreMode_ = st.st_mode & 07777;
    }
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd_ < 0) {
        Close();
        return false;
    }
    if (flock(fd_, LOCK_EX | LOCK_NB) != 0 || fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        // A held lock reports EWOULDBLOCK, turned into EBUSY; a non-regular file reports EISDIR.
        const int err = S_ISREG(st.st_mode) ? (errno == EWOULDBLOCK ? EBUSY : errno) : EISDIR;
        Close();
        errno = err;
        return false;
    }
    return true;
}

void CLocalTargetFile::Close() {
    // errno is saved so that closing after a failed Open leaves the caller the reason Open set.
    const int saved = errno;
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (restoreMode_) chmod(path_.c_str(), *restoreMode_);
    restoreMode_.reset();
    errno = saved;
}

std::optional<std::uint64_t> CLocalTargetFile::Size() const {
    struct stat st {};
    if (fstat(fd_, &st) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

bool CLocalTargetFile::Truncate() { return ftruncate(fd_, 0) == 0 && lseek(fd_, 0, SEEK_SET) == 0; }

bool CLocalTargetFile::SeekToEnd() { return lseek(fd_, 0, SEEK_END) >= 0; }

std::optional<std::vector<std::uint8_t>> CLocalTargetFile::ReadAt(std::uint64_t offset,
                                                                  std::size_t count) const {
    std::vector<std::uint8_t> bytes(count);
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = pread(fd_, bytes.data() + got, count - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        // n == 0 is end of file before count bytes, so a short file gives nullopt.
        if (n <= 0) return std::nullopt;
        got += static_cast<std::size_t>(n);
    }
    return bytes;
}

}  // namespace trv
