/*
 * Maps the device's card file system onto a host folder: card names are code page 1251 bytes, host
 * names UTF-8, and only names that convert both ways unchanged and pass the card's rules are
 * shown. List reads a folder, Find looks one name up regardless of letter case, and OpenFolder
 * follows a split path from the root through Find. Entries are stat-ed without following symbolic
 * links, so a link is neither listed nor entered.
 */
#include "sim/card_folder.h"

#include <dirent.h>
#include <fcntl.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "platform/codepage.h"

namespace trv::sim {
namespace {

// An entry record is 13 bytes, the name and its zero byte, in at most 250 bytes of answer data.
constexpr std::size_t kMaxCardNameBytes = 236;
// Regular files above this size, the largest a 32-bit count holds, are hidden by Visible.
constexpr std::uint64_t kMaxFileSize = 0xFFFFFFFFULL;
constexpr std::string_view kForbidden = "\\/:*?\"<>|";

bool ValidCardName(std::string_view name, bool wildcards) {
    if (name.empty() || name.size() > kMaxCardNameBytes || name == "." || name == "..") return false;
    for (char ch : name) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x20 || b == 0x7F || b == 0x98) return false;
        // With wildcards allowed, "*" and "?" skip the forbidden-character check; every other
        // character of kForbidden is still refused.
        if (wildcards && (ch == '*' || ch == '?')) continue;
        if (kForbidden.find(ch) != std::string_view::npos) return false;
    }
    return true;
}

bool Visible(const struct stat& st) {
    return S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) <= kMaxFileSize);
}

struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};

// Byte-wise match where "?" takes any one byte and "*" any run. Example "ab" against "a*c": "a"
// matches, the star is recorded, "b" fails against "c", the star absorbs "b", the name ends with
// "c" left, so false.
bool GlobMatch(std::string_view name, std::string_view mask) {
    // Iterative matcher with one back-tracking point: the last "*" seen.
    std::size_t n = 0, m = 0, starM = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == '?' || mask[m] == name[n])) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == '*') {
            starM = m++;
            starN = n;
        } else if (starM != std::string_view::npos) {
            m = starM + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    return m == mask.size();
}

}  // namespace

std::optional<std::string> CardNameOfHost(std::string_view hostName) {
    std::string card = Utf8ToCp1251(hostName);
    // A character the code page lacks became "?", which the round trip exposes.
    if (Cp1251ToUtf8(card) != hostName || !ValidCardName(card, false)) return std::nullopt;
    return card;
}

std::optional<std::vector<std::string>> SplitCardPath(std::string_view path, bool wildcardsInLast) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('\\', start), path.size());
        if (end > start) names.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    for (std::size_t i = 0; i < names.size(); ++i)
        if (!ValidCardName(names[i], wildcardsInLast && i + 1 == names.size())) return std::nullopt;
    return names;
}

std::string FoldCase(std::string_view cardName) {
    std::string out(cardName);
    for (char& ch : out) {
        const auto b = static_cast<unsigned char>(ch);
        // Capitals of the code page become small letters: ASCII A-Z and 0xC0-0xDF each move up by
        // 0x20.
        if (b >= 'A' && b <= 'Z') ch = static_cast<char>(b + 0x20);
        else if (b >= 0xC0 && b <= 0xDF) ch = static_cast<char>(b + 0x20);
        else if (b == 0xA8) ch = static_cast<char>(0xB8);  // Ё
    }
    return out;
}

bool MatchesMask(std::string_view cardName, std::string_view mask) {
    // These masks match every name, including one without a dot, which GlobMatch would reject for
    // "*.*".
    if (mask == "*.*" || mask == "*") return true;
    return GlobMatch(FoldCase(cardName), FoldCase(mask));
}

UniqueFd CardFolder::OpenFolder(std::span<const std::string> names) const {
    UniqueFd folder(::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (const std::string& name : names) {
        if (!folder.Valid()) break;
        // Each step is matched case-insensitively and must be a directory; a missing or non-folder
        // step gives an invalid descriptor, as does a root that cannot be opened.
        const auto entry = Find(folder.Get(), name);
        if (!entry || !S_ISDIR(entry->st.st_mode)) return UniqueFd();
        folder = UniqueFd(::openat(folder.Get(), entry->hostName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    return folder;
}

std::optional<CardEntry> CardFolder::Find(int folderFd, const std::string& cardName) const {
    CardEntry exact;
    exact.hostName = Cp1251ToUtf8(cardName);
    // Fast path: the name as given exists on the host and converts back to exactly this card name,
    // so no listing is needed.
    if (::fstatat(folderFd, exact.hostName.c_str(), &exact.st, AT_SYMLINK_NOFOLLOW) == 0 && Visible(exact.st)) {
        if (auto shown = CardNameOfHost(exact.hostName); shown && *shown == cardName) {
            exact.cardName = *shown;
            return exact;
        }
    }
    const std::string folded = FoldCase(cardName);
    // Otherwise the first entry in card-name order whose folded name equals the folded request
    // wins, which settles names that differ only in case.
    for (CardEntry& entry : List(folderFd))
        if (FoldCase(entry.cardName) == folded) return std::move(entry);
    return std::nullopt;
}

std::vector<CardEntry> CardFolder::List(int folderFd) const {
    std::vector<CardEntry> entries;
    // fdopendir takes over the descriptor it is given and closedir closes it, so a fresh
    // descriptor for the same folder keeps the caller's folderFd open.
    const int own = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0) return entries;
    std::unique_ptr<DIR, DirCloser> dir(::fdopendir(own));
    if (!dir) {
        ::close(own);
        return entries;
    }
    while (const dirent* d = ::readdir(dir.get())) {
        const std::string_view host = d->d_name;
        if (host == "." || host == "..") continue;
        auto card = CardNameOfHost(host);
        if (!card) continue;
        CardEntry entry;
        entry.hostName = std::string(host);
        if (::fstatat(folderFd, d->d_name, &entry.st, AT_SYMLINK_NOFOLLOW) != 0 || !Visible(entry.st)) continue;
        entry.cardName = std::move(*card);
        entries.push_back(std::move(entry));
    }
    std::sort(entries.begin(), entries.end(),
              [](const CardEntry& a, const CardEntry& b) { return a.cardName < b.cardName; });
    return entries;
}

}  // namespace trv::sim
