#pragma once
// The PC side of the file manager: a folder's entries as panel rows, the space of the file
// system that holds a folder, and which mounted file systems the drive bar offers.

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "operations/file_panel_rules.h"

namespace trv {

// The rows of a local folder (a path ending in "/"): its folders first, then its files, each in
// the order the file system lists them; ".." leads up, except in "/". A symbolic link shows as
// what it points to (a link to a folder opens it), a broken one as a file. Dates are the times of
// the last change, in UTC. Names are shown as the file system holds them.
// nullopt when the folder cannot be listed; error then holds errno.
std::optional<std::vector<SPanelEntry>> ListLocalFolder(const std::string& folder, int& error);

struct SVolumeSpace {
    std::uint64_t totalBytes = 0;
    std::uint64_t availableBytes = 0;  // what this user may still write
};
// The space of the file system that holds the path; nullopt when it cannot be asked.
std::optional<SVolumeSpace> VolumeSpaceOf(const std::string& path);

// Whether the drive bar offers a mounted file system besides "/" and the home folder: one a
// desktop file manager shows, mounted below /media, /run/media or /mnt from a block device or
// over the network; never a pseudo file system.
bool IsUserVolume(std::string_view rootPath, std::string_view fileSystemType, std::string_view device);

// The image of a drive button: an optical disc, a network share or any other disk.
enum class EVolumeImage { Disk, Optical, Network };
EVolumeImage VolumeImageOf(std::string_view fileSystemType);

// Whether a folder can be listed now (a drive whose medium is gone cannot).
bool CanListFolder(const std::string& folder);

}  // namespace trv
