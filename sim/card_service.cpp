/*
 * Serves the memory-card sub-functions from a host folder reached through CardFolder, turning each
 * request into a byte answer or a Modbus exception. Directory info builds listing_, a vector of
 * encoded entry records, and directory item then reads records from it by index, so sub-function 1
 * has to come before 2. First chunk stores the file's card path in readPath_ and next chunk reuses
 * it, so 3 has to come before 4. Every request reopens its path from the root, so no descriptor is
 * kept between requests. Status comes from statvfs of the root, or from the configured capacity
 * less the sizes of the visible files.
 */
#include "sim/card_service.h"

#include <fcntl.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <ctime>

namespace trv::sim {
namespace {

// Bits of the attribute byte in an entry record: a file gets the archive bit and a folder the
// directory bit, and either also gets read-only when its owner has no write permission.
constexpr std::uint8_t kAttrReadOnly = 0x01;
constexpr std::uint8_t kAttrDirectory = 0x10;
constexpr std::uint8_t kAttrArchive = 0x20;
constexpr std::uint8_t kCardPresent = 0x01;
constexpr std::size_t kMaxListing = 0x10000;  // entry numbers are 16-bit
constexpr int kMaxDepth = 64;                 // deeper folders do not count towards the used space

// The zero-terminated text at the start of data; none when there is no zero byte.
std::optional<std::string> ZeroTerminated(std::span<const std::uint8_t> data) {
    const auto zero = std::find(data.begin(), data.end(), 0);
    if (zero == data.end()) return std::nullopt;
    return std::string(data.begin(), zero);
}

// Lowest byte first: 0x0102 is written as 02 01 followed by six zero bytes.
void PutLe64(Bytes& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

// The card counts as present only while the root folder itself can be opened.
bool CardService::Present() const {
    return folder_.OpenFolder({}).Valid();
}

Exception CardService::Handle(std::uint8_t sub, std::span<const std::uint8_t> data, Bytes& answer) {
    switch (sub) {
        case 1: return DirectoryInfo(data, answer);
        case 2: return DirectoryItem(data, answer);
        case 3: return ReadFirst(data, answer);
        case 4: return ReadNext(data, answer);
        case 5: return Delete(data, answer);
        case 6: return Status(answer);
        default: return Exception::kIllegalFunction;
    }
}

// Lists the whole folder on every call. Counts past 16 bits are clamped, so 70000 entries report
// 0xFFFF.
std::uint16_t CardService::EntryCount(int folderFd, bool isRoot) const {
    // The device counts what a listing of the folder shows, "." and ".." included below the root.
    const std::size_t n = folder_.List(folderFd).size() + (isRoot ? 0 : 2);
    return static_cast<std::uint16_t>(std::min<std::size_t>(n, 0xFFFF));
}

// Layout: 2-byte entry count (0 for a file), attribute byte, 32-bit size (0 for a folder), second,
// minute, hour, day, month, year - 2000, then the card name and a zero byte. That is 13 bytes plus
// the name plus its terminator. folderFd is only read for folders.
Bytes CardService::EntryRecord(const std::string& cardName, const struct stat& st, int folderFd) const {
    const bool isDir = S_ISDIR(st.st_mode);
    Bytes r;
    Put16(r, isDir ? EntryCount(folderFd, false) : 0);
    std::uint8_t attributes = isDir ? kAttrDirectory : kAttrArchive;
    if ((st.st_mode & S_IWUSR) == 0) attributes |= kAttrReadOnly;
    r.push_back(attributes);
    Put32(r, isDir ? 0 : static_cast<std::uint32_t>(st.st_size));
    std::tm tm{};
    const std::time_t t = st.st_mtime;
    localtime_r(&t, &tm);
    for (int v : {tm.tm_sec, tm.tm_min, tm.tm_hour, tm.tm_mday, tm.tm_mon + 1}) r.push_back(static_cast<std::uint8_t>(v));
    // The year is clamped to one byte, so a file time in 1999 records 0 and one in 2300 records
    // 255.
    r.push_back(static_cast<std::uint8_t>(std::clamp(tm.tm_year + 1900 - 2000, 0, 255)));
    r.insert(r.end(), cardName.begin(), cardName.end());
    r.push_back(0);
    return r;
}

Exception CardService::DirectoryInfo(std::span<const std::uint8_t> data, Bytes& answer) {
    const auto path = ZeroTerminated(data);
    if (!path) return Exception::kIllegalValue;
    const auto names = SplitCardPath(*path, true);
    if (!names) return Exception::kCardError;
    // Only a wildcard in the last name makes a listing, so "\ARCH" answers the folder's own entry
    // while "\ARCH\*.*" lists its contents.
    const bool masked = !names->empty() && names->back().find_first_of("*?") != std::string::npos;
    // Any earlier listing is dropped even when this request fails. listingStarted_ stays set, so a
    // later item request answers "no more entries" rather than a card error.
    listing_.clear();
    listingStarted_ = true;
    if (masked) {
        const std::vector<std::string> folderNames(names->begin(), names->end() - 1);
        if (const Exception e = StartListing(folderNames, names->back()); e != Exception::kNone) return e;
    } else {
        // The root has no entry of its own on FAT.
        if (names->empty()) return Exception::kNoMoreEntries;
        const UniqueFd parent = folder_.OpenFolder(std::span(*names).first(names->size() - 1));
        if (!parent.Valid()) return Exception::kCardError;
        const auto entry = folder_.Find(parent.Get(), names->back());
        if (!entry) return Exception::kNoMoreEntries;
        // The entry's folder is opened only so that EntryRecord can count its contents. A file
        // gets -1, which EntryRecord never uses.
        const UniqueFd own(S_ISDIR(entry->st.st_mode)
                               ? ::openat(parent.Get(), entry->hostName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                               : -1);
        listing_.push_back(EntryRecord(entry->cardName, entry->st, own.Get()));
    }
    // In the plain-path case listing_ holds this one record, so item 0 repeats it and item 1
    // answers "no more entries".
    answer = listing_.front();
    return Exception::kNone;
}

Exception CardService::StartListing(const std::vector<std::string>& folderNames, const std::string& mask) {
    const UniqueFd folder = folder_.OpenFolder(folderNames);
    if (!folder.Valid()) return Exception::kCardError;
    if (!folderNames.empty()) {
        struct stat own {};
        if (::fstat(folder.Get(), &own) != 0) return Exception::kCardError;
        const UniqueFd parent = folder_.OpenFolder(std::span(folderNames).first(folderNames.size() - 1));
        struct stat up {};
        if (!parent.Valid() || ::fstat(parent.Get(), &up) != 0) return Exception::kCardError;
        const bool parentIsRoot = folderNames.size() == 1;
        // "." is described by the folder's own stat and the count of its own entries, dots
        // included.
        if (MatchesMask(".", mask)) listing_.push_back(EntryRecord(".", own, folder.Get()));
        if (MatchesMask("..", mask)) {
            Bytes dotdot = EntryRecord("..", up, parent.Get());
            // EntryRecord counted the parent with two dot entries added. The root has none, so its
            // count is rewritten: a root of 5 entries would otherwise show 7.
            if (parentIsRoot) {
                const std::uint16_t n = EntryCount(parent.Get(), true);
                dotdot[0] = static_cast<std::uint8_t>(n >> 8);
                dotdot[1] = static_cast<std::uint8_t>(n & 0xFF);
            }
            listing_.push_back(std::move(dotdot));
        }
    }
    for (const CardEntry& entry : folder_.List(folder.Get())) {
        // Entry numbers are 16-bit, so indices 0..0xFFFF allow at most 65536 records, the dot
        // entries included.
        if (listing_.size() >= kMaxListing) break;
        if (!MatchesMask(entry.cardName, mask)) continue;
        const UniqueFd sub(S_ISDIR(entry.st.st_mode)
                               ? ::openat(folder.Get(), entry.hostName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                               : -1);
        listing_.push_back(EntryRecord(entry.cardName, entry.st, sub.Get()));
    }
    // A "." or ".." that matches the mask already makes the listing non-empty.
    return listing_.empty() ? Exception::kNoMoreEntries : Exception::kNone;
}

Exception CardService::DirectoryItem(std::span<const std::uint8_t> data, Bytes& answer) {
    if (data.size() != 2) return Exception::kIllegalValue;
    // Item requests before any directory info has started a listing are refused.
    if (!listingStarted_) return Exception::kCardError;
    const std::uint16_t n = Get16(data, 0);
    if (n >= listing_.size()) return Exception::kNoMoreEntries;
    answer = listing_[n];
    return Exception::kNone;
}

// Request data is a 4-byte offset followed by the zero-terminated path. At least one byte of path
// text (its terminator) has to follow.
Exception CardService::ReadFirst(std::span<const std::uint8_t> data, Bytes& answer) {
    if (data.size() < 5) return Exception::kIllegalValue;
    const auto path = ZeroTerminated(data.subspan(4));
    if (!path) return Exception::kIllegalValue;
    const auto names = SplitCardPath(*path, false);
    // An empty path names the root, which is not a file.
    if (!names || names->empty()) return Exception::kCardError;
    // The path is stored before reading, so next-chunk requests still go to this file even when
    // the first read fails.
    readPath_ = *names;
    return ReadChunk(Get32(data, 0), answer);
}

Exception CardService::ReadNext(std::span<const std::uint8_t> data, Bytes& answer) {
    if (data.size() != 4) return Exception::kIllegalValue;
    if (!readPath_) return Exception::kCardError;
    return ReadChunk(Get32(data, 0), answer);
}

// The file is found again by name for every chunk, so a file deleted or replaced between chunks
// answers a card error or the new contents.
Exception CardService::ReadChunk(std::uint32_t offset, Bytes& answer) {
    const std::vector<std::string>& names = *readPath_;
    const UniqueFd parent = folder_.OpenFolder(std::span(names).first(names.size() - 1));
    if (!parent.Valid()) return Exception::kCardError;
    const auto entry = folder_.Find(parent.Get(), names.back());
    if (!entry || !S_ISREG(entry->st.st_mode)) return Exception::kCardError;
    const UniqueFd file(::openat(parent.Get(), entry->hostName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!file.Valid() || ::fstat(file.Get(), &st) != 0) return Exception::kCardError;
    // An offset equal to the size gives an empty chunk. For a 500-byte file, offset 492 gives 8
    // bytes, 500 gives 0 bytes and 501 gives kBeyondEnd.
    if (offset > static_cast<std::uint64_t>(st.st_size)) return Exception::kBeyondEnd;
    const auto want = std::min<std::uint64_t>(kCardChunkBytes, static_cast<std::uint64_t>(st.st_size) - offset);
    Bytes chunk(static_cast<std::size_t>(want));
    const ssize_t got = want == 0 ? 0 : ::pread(file.Get(), chunk.data(), chunk.size(), static_cast<off_t>(offset));
    if (got < 0) return Exception::kCardError;
    // pread may return fewer bytes than asked, so the chunk is cut to what was actually read.
    chunk.resize(static_cast<std::size_t>(got));
    answer.clear();
    Put32(answer, offset);
    answer.insert(answer.end(), chunk.begin(), chunk.end());
    return Exception::kNone;
}

// AT_REMOVEDIR makes a folder's removal fail unless it is empty, and that failure is answered as a
// card error.
Exception CardService::Delete(std::span<const std::uint8_t> data, Bytes& answer) {
    const auto path = ZeroTerminated(data);
    if (!path) return Exception::kIllegalValue;
    const auto names = SplitCardPath(*path, false);
    if (!names || names->empty()) return Exception::kCardError;
    const UniqueFd parent = folder_.OpenFolder(std::span(*names).first(names->size() - 1));
    if (!parent.Valid()) return Exception::kCardError;
    const auto entry = folder_.Find(parent.Get(), names->back());
    if (!entry) return Exception::kCardError;
    const int flags = S_ISDIR(entry->st.st_mode) ? AT_REMOVEDIR : 0;
    if (::unlinkat(parent.Get(), entry->hostName.c_str(), flags) != 0) return Exception::kCardError;
    answer.assign(1, 0);
    return Exception::kNone;
}

Exception CardService::Status(Bytes& answer) const {
    answer.clear();
    struct statvfs vfs {};
    const UniqueFd root = folder_.OpenFolder({});
    if (!root.Valid() || ::fstatvfs(root.Get(), &vfs) != 0) {
        answer.assign(kCardStatusBytes, 0);  // state 0: no card information
        return Exception::kNone;
    }
    // f_bavail is the free space available to an unprivileged process, which can be less than the
    // free block count.
    std::uint64_t total = static_cast<std::uint64_t>(vfs.f_blocks) * vfs.f_frsize;
    std::uint64_t free = static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
    // Example with capacity 1000 and 400 bytes in files: host free 300 reports 300 and host free
    // 900 reports 600. With 1200 bytes in files, free is 0.
    if (capacity_ > 0) {
        const std::uint64_t used = BytesInFiles(root.Get(), 0);
        total = capacity_;
        free = std::min(free, used < capacity_ ? capacity_ - used : 0);
    }
    // One state byte plus two 8-byte sizes gives the 17 bytes of kCardStatusBytes.
    answer.push_back(kCardPresent);
    PutLe64(answer, total);
    PutLe64(answer, free);
    return Exception::kNone;
}

// Sums the sizes of the visible regular files, descending into subfolders through O_NOFOLLOW
// opens. Recursion stops below kMaxDepth levels.
std::uint64_t CardService::BytesInFiles(int folderFd, int depth) const {
    std::uint64_t sum = 0;
    for (const CardEntry& entry : folder_.List(folderFd)) {
        if (S_ISREG(entry.st.st_mode)) {
            sum += static_cast<std::uint64_t>(entry.st.st_size);
        } else if (depth < kMaxDepth) {
            const UniqueFd sub(::openat(folderFd, entry.hostName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            // A folder that cannot be opened adds nothing rather than failing the status request.
            if (sub.Valid()) sum += BytesInFiles(sub.Get(), depth + 1);
        }
    }
    return sum;
}

}  // namespace trv::sim
