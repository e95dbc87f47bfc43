/*
 * Holds one read-only descriptor for a regular file. Open checks the file type and records the
 * size. Read reads sequentially from the file offset, while ReadAt uses pread at an explicit
 * offset and leaves that offset alone. Both retry on EINTR, and the destructor closes the
 * descriptor.
 */
#include "archive/archive_input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace trv {

CArchiveInputFile::~CArchiveInputFile() { Close(); }

bool CArchiveInputFile::Open(const std::string& path) {
    // Opening again first releases any file already open.
    Close();
    // O_NONBLOCK: opening a pipe must not wait for a writer; it is refused just below.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = errno;
        // st is zero-initialized, so a zero mode means fstat itself failed and its errno is kept;
        // otherwise a folder gives EISDIR and a device or pipe gives EINVAL.
        const bool statFailed = st.st_mode == 0;
        close(fd);
        errno = statFailed ? err : (S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
        return false;
    }
    // The regular file is switched back to blocking mode for the reads that follow.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // This is only an advisory hint for sequential access, and its result is ignored.
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    fd_ = fd;
    // Growth of the file after this point is not reflected in Size.
    size_ = static_cast<std::uint64_t>(st.st_size);
    return true;
}

// Calling this repeatedly is harmless, because fd_ is reset to -1.
void CArchiveInputFile::Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    size_ = 0;
}

std::ptrdiff_t CArchiveInputFile::Read(std::span<char> buffer) {
    if (fd_ < 0) {
        errno = EBADF;
        return -1;
    }
    for (;;) {
        const ssize_t n = read(fd_, buffer.data(), buffer.size());
        // An interrupted read is retried; any other result, including 0 at the end of the file,
        // goes to the caller.
        if (n < 0 && errno == EINTR) continue;
        return n;
    }
}

bool CArchiveInputFile::ReadAt(std::uint64_t offset, std::span<char> buffer) {
    std::size_t done = 0;
    // An empty buffer returns true at once.
    while (done < buffer.size()) {
        const ssize_t n = pread(fd_, buffer.data() + done, buffer.size() - done,
                                static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        // 0 means the file ended before the buffer was full, so the read fails; with no file open,
        // pread fails on the -1 descriptor.
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// stat follows links, so the files are compared by device and inode, and a missing path gives
// false.
bool CArchiveInputFile::SameFile(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

}  // namespace trv
