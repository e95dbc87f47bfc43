#include "platform/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/paths.h"

namespace trv {
namespace {

// How many written bytes make the kernel start writing them to the disk. Without it the whole
// file waits in the page cache until Commit's fsync, which then stalls for all of it; started
// early, the disk works while the program still produces bytes and the fsync finds little left.
constexpr std::uint64_t kWritebackStep = 8 * 1024 * 1024;

}  // namespace

CReplacingFile::~CReplacingFile() { Discard(); }

bool CReplacingFile::Open(const std::string& target) {
    Discard();
    std::string folder = GetFolderOfPath(target);
    if (folder.empty()) folder = ".";
    std::string pattern = folder + "/." + GetFileNameOfPath(target) + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd_ = mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) return false;
    // mkostemp creates 0600; a replaced file should get the permissions a new file would get.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd_, 0666 & ~mask);
    target_ = target;
    tempPath_ = name.data();
    failed_ = false;
    written_ = 0;
    writebackStarted_ = 0;
    return true;
}

bool CReplacingFile::Write(const void* data, std::size_t size) {
    if (fd_ < 0 || failed_) return false;
    auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd_, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) { failed_ = true; return false; }
        p += n;
        size -= static_cast<std::size_t>(n);
        written_ += static_cast<std::uint64_t>(n);
    }
    StartWriteback();
    return true;
}

void CReplacingFile::StartWriteback() {
    if (written_ - writebackStarted_ < kWritebackStep) return;
    // Only a hint: where the file system cannot do it, Commit's fsync still writes everything.
    sync_file_range(fd_, static_cast<off_t>(writebackStarted_),
                    static_cast<off_t>(written_ - writebackStarted_), SYNC_FILE_RANGE_WRITE);
    writebackStarted_ = written_;
}

bool CReplacingFile::Commit() {
    if (fd_ < 0) return false;
    bool ok = !failed_ && fsync(fd_) == 0;
    const int saved = errno;
    ok = (close(fd_) == 0) && ok;
    fd_ = -1;
    if (ok && std::rename(tempPath_.c_str(), target_.c_str()) == 0) {
        tempPath_.clear();
        return true;
    }
    const int err = ok ? errno : saved;
    Discard();
    errno = err;
    return false;
}

void CReplacingFile::Discard() {
    const int saved = errno;
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!tempPath_.empty()) unlink(tempPath_.c_str());
    tempPath_.clear();
    errno = saved;
}

bool WriteFileReplacing(const std::string& path, std::string_view content) {
    CReplacingFile file;
    return file.Open(path) && file.Write(content) && file.Commit();
}

}  // namespace trv
