/*
 * Appends one line to the day's archive file: Append opens the card root, the ARCH folder and the
 * file anew for each line, CatchUp brings the signer's running digest up to the file's current
 * bytes, and the composed text goes through the signer before it is written in one call.
 * currentPath_ and knownSize_ record which file the digest matches; clearing currentPath_ forces
 * the next Append to read the whole file again.
 */
#include "sim/archive_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "sim/archive_line.h"
#include "sim/unique_fd.h"

namespace trv::sim {

bool ArchiveWriter::CatchUp(int fd, off_t size, const std::string& path) {
    // Nothing has changed since the last line, so the digest already covers the file's size bytes.
    if (path == currentPath_ && size == knownSize_) return true;
    // Cleared first so that any failure below leaves the digest marked as stale.
    currentPath_.clear();
    if (!signer_.Reset()) return false;
    std::array<std::uint8_t, 65536> buffer;
    off_t at = 0;
    // An empty file counts as ending with a line end, so no CR LF is put before its header.
    std::uint8_t last = '\n';
    while (at < size) {
        const ssize_t got = ::pread(fd, buffer.data(), buffer.size(), at);
        // A read error, or a file that shrank during the read, makes got 0 or less.
        if (got <= 0) return false;
        signer_.Add(std::span(buffer.data(), static_cast<std::size_t>(got)));
        last = buffer[static_cast<std::size_t>(got) - 1];
        at += got;
    }
    endsWithLineEnd_ = last == '\n';
    currentPath_ = path;
    knownSize_ = size;
    return true;
}

bool ArchiveWriter::Append(const DeviceRegisters& image, const LiveValues& values, CivilSeconds now,
                           std::string& writtenPath, std::string& error) {
    const auto fail = [&error](const std::string& what) {
        error = what + ": " + std::strerror(errno);
        return false;
    };
    const UniqueFd root(::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root.Valid()) return fail("cannot open the card folder " + root_);
    if (::mkdirat(root.Get(), kArchiveFolder, 0755) != 0 && errno != EEXIST) return fail("cannot make the archive folder");
    const UniqueFd folder(::openat(root.Get(), kArchiveFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.Valid()) return fail("cannot open the archive folder");
    const std::string name = ArchiveFileName(now);
    writtenPath = root_ + "/" + kArchiveFolder + "/" + name;
    const UniqueFd file(::openat(folder.Get(), name.c_str(), O_RDWR | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644));
    struct stat st {};
    if (!file.Valid() || ::fstat(file.Get(), &st) != 0) return fail("cannot open " + writtenPath);
    if (!CatchUp(file.Get(), st.st_size, writtenPath)) return fail("cannot read " + writtenPath);

    std::string text;
    if (!endsWithLineEnd_) text += "\r\n";  // a line cut short must not swallow the next one
    if (st.st_size == 0) text += ArchiveHeaderLine(image);
    text += ArchiveDataLine(image, values, now);
    signer_.Add(text);
    std::string end = "\r\n";
    if (image.Get(regs::kArchiveSignatures) != 0) {
        const auto block = signer_.Block(image.SignatureKey());
        if (!block) {
            // The text is already in the running digest but will not reach the file, so the digest
            // must be rebuilt from the file next time.
            currentPath_.clear();
            error = "cannot compute the line signature";
            return false;
        }
        end = *block;
    }
    signer_.Add(end);
    text += end;
    const ssize_t written = ::write(file.Get(), text.data(), text.size());
    if (written != static_cast<ssize_t>(text.size())) {
        currentPath_.clear();  // read the file again next time, whatever part of the line is in it
        return fail("cannot write " + writtenPath);
    }
    knownSize_ = st.st_size + written;
    endsWithLineEnd_ = true;
    return true;
}

}  // namespace trv::sim
