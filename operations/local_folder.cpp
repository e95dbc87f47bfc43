/*
 * Reads local folders into panel rows and classifies mounted file systems through POSIX calls.
 * ListLocalFolder walks a DIR handle and stats each name relative to it with EntryOf; the volume
 * helpers judge mounts by path, device and file system type.
 */
#include "operations/local_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <array>
#include <memory>

namespace trv {
namespace {

// Deleter for unique_ptr, so every return path closes the directory handle.
struct SDirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

// What a directory entry is, and its row; nullopt for an entry that is gone meanwhile.
std::optional<SPanelEntry> EntryOf(int folderFd, const char* name) {
    struct stat info {};
    // A link shows as its target; a broken link as what it is.
    if (fstatat(folderFd, name, &info, 0) != 0 && fstatat(folderFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    SPanelEntry entry;
    entry.name = name;
    entry.time = UtcFields(info.st_mtim.tv_sec);
    if (S_ISDIR(info.st_mode)) {
        // Only a directory becomes a folder or the parent row; anything else, a broken link
        // included, keeps the entry's default kind and gets a size.
        entry.kind = entry.name == ".." ? CFileFolderInfo::kParent : CFileFolderInfo::kFolder;
    } else {
        entry.size = static_cast<std::uint64_t>(info.st_size);
    }
    return entry;
}

constexpr std::array<std::string_view, 6> kNetworkTypes = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs"};

bool IsNetworkType(std::string_view fileSystemType) {
    return std::find(kNetworkTypes.begin(), kNetworkTypes.end(), fileSystemType) != kNetworkTypes.end();
}

bool StartsWithFolder(std::string_view path, std::string_view folder) {
    // Matches whole path components: "/mnt" takes "/mnt" and "/mnt/usb" but not "/mntx".
    return path == folder || (path.starts_with(folder) && path.size() > folder.size() && path[folder.size()] == '/');
}

}  // namespace

std::optional<std::vector<SPanelEntry>> ListLocalFolder(const std::string& folder, int& error) {
    const std::unique_ptr<DIR, SDirCloser> dir(opendir(folder.c_str()));
    if (!dir) {
        error = errno;
        return std::nullopt;
    }
    const bool root = folder == "/";
    std::vector<SPanelEntry> folders, files;
    while (const dirent* item = readdir(dir.get())) {
        const std::string_view name = item->d_name;
        // The root has no parent row, so its ".." is dropped along with ".".
        if (name.empty() || name == "." || (name == ".." && root)) continue;
        std::optional<SPanelEntry> entry = EntryOf(dirfd(dir.get()), item->d_name);
        // An entry removed between readdir and fstatat is skipped rather than failing the listing.
        if (!entry) continue;
        (entry->kind == CFileFolderInfo::kFile ? files : folders).push_back(std::move(*entry));
    }
    folders.insert(folders.end(), std::make_move_iterator(files.begin()), std::make_move_iterator(files.end()));
    return folders;
}

std::optional<SVolumeSpace> VolumeSpaceOf(const std::string& path) {
    struct statvfs info {};
    if (statvfs(path.c_str(), &info) != 0) return std::nullopt;
    // f_frsize is the unit f_blocks and f_bavail count in; when it is zero f_bsize stands in.
    // Example: 1000 blocks of 4096 give 4,096,000 bytes.
    const std::uint64_t unit = info.f_frsize ? info.f_frsize : info.f_bsize;
    return SVolumeSpace{info.f_blocks * unit, info.f_bavail * unit};
}

bool IsUserVolume(std::string_view rootPath, std::string_view fileSystemType, std::string_view device) {
    constexpr std::array<std::string_view, 3> kMountFolders = {"/media", "/run/media", "/mnt"};
    bool placed = false;
    for (std::string_view folder : kMountFolders) placed = placed || StartsWithFolder(rootPath, folder);
    if (!placed) return false;
    // Below a mount folder, only a /dev/ device or a listed network type counts; anything else
    // mounted there is left out.
    return device.starts_with("/dev/") || IsNetworkType(fileSystemType);
}

EVolumeImage VolumeImageOf(std::string_view fileSystemType) {
    if (fileSystemType == "iso9660" || fileSystemType == "udf") return EVolumeImage::Optical;
    return IsNetworkType(fileSystemType) ? EVolumeImage::Network : EVolumeImage::Disk;
}

bool CanListFolder(const std::string& folder) {
    // The handle is closed at once; only whether opendir succeeded matters.
    return std::unique_ptr<DIR, SDirCloser>(opendir(folder.c_str())) != nullptr;
}

}  // namespace trv
