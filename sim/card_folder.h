#pragma once
// The host folder that stands for the memory card, seen the way a FAT card shows it.
//
// Card names are 8-bit text in code page 1251; host names are UTF-8. Only regular files (up to
// 4 GiB - 1, the FAT limit) and folders whose names the card can show are visible; symbolic links,
// devices and names outside the code page are not. Every lookup goes from an open folder to the next
// with O_NOFOLLOW and refuses the names "." and "..", so no card path can reach outside the folder.

#include <sys/stat.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/unique_fd.h"

namespace trv::sim {

struct CardEntry {
    std::string cardName;  // code page 1251
    std::string hostName;  // UTF-8
    struct stat st {};
};

// The card name of a host name, or none when the card cannot show it: a character outside code
// page 1251, a control character, one of \ / : * ? " < > |, or longer than an entry record holds.
std::optional<std::string> CardNameOfHost(std::string_view hostName);

// Splits a card path at "\" into its names (empty names, as from a leading or doubled "\", are
// skipped). None when a name is "." or "..", or holds a character a card name cannot hold; "*" and
// "?" are accepted in the last name when wildcardsInLast is set (a listing mask).
std::optional<std::vector<std::string>> SplitCardPath(std::string_view path, bool wildcardsInLast);

// Letter case folded as FAT ignores it (Latin and Cyrillic letters of code page 1251).
std::string FoldCase(std::string_view cardName);

// Whether a card name matches a listing mask: "*" any run, "?" one character, letter case ignored;
// "*.*" matches every name, with or without a dot.
bool MatchesMask(std::string_view cardName, std::string_view mask);

class CardFolder {
public:
    explicit CardFolder(std::string root) : root_(std::move(root)) {}

    const std::string& Root() const { return root_; }

    // The folder named by the card names below the root; invalid when it is not there.
    UniqueFd OpenFolder(std::span<const std::string> names) const;

    // The visible entry named cardName in the open folder: the exact host name, or else a name that
    // differs only in letter case.
    std::optional<CardEntry> Find(int folderFd, const std::string& cardName) const;

    // The visible entries of the open folder, in the order of their card names.
    std::vector<CardEntry> List(int folderFd) const;

private:
    std::string root_;
};

}  // namespace trv::sim
