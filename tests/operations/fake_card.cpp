/*
 * Keeps the card as a map from backslash path to node, where the empty path is the root and each
 * folder node lists its children's names in creation order. PutFile and PutFolder first register
 * the name with its parent through Link, then store the node; ListFolder, ReadFileInto and
 * ReadChunk read the same map back. The public thresholds and counters are shared by all calls:
 * bytesRead grows over every ReadFileInto, and reads and heldReads record each call in order.
 */
#include "fake_card.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "link/bus_error.h"

namespace trv::test {
namespace {

// "\\A\\F.CSV" gives parent "\\A" and name "F.CSV"; "\\A" gives parent "", which is the root's
// key.
std::string Parent(const std::string& path) { return path.substr(0, path.rfind('\\')); }
std::string Name(const std::string& path) { return path.substr(path.rfind('\\') + 1); }

}  // namespace

// A missing parent is made through PutFolder, which links its own parent in turn, and this
// recurses up to "", which always exists. A name already listed is not added again, so putting a
// file twice only replaces its node.
void CFakeCard::Link(const std::string& path) {
    const std::string parent = Parent(path);
    if (!nodes_.count(parent)) PutFolder(parent);
    auto& children = nodes_[parent].children;
    if (std::find(children.begin(), children.end(), Name(path)) == children.end())
        children.push_back(Name(path));
}

void CFakeCard::PutFile(const std::string& path, const std::string& content) {
    Link(path);
    nodes_[path] = SNode{false, content, {}};
}

void CFakeCard::PutFolder(const std::string& path) {
    // The root and any existing folder are left alone, so their children survive a repeated call.
    if (path.empty() || nodes_.count(path)) return;
    Link(path);
    nodes_[path] = SNode{true, {}, {}};
}

// Only this node is erased; nodes under a removed folder stay in the map but no listing reaches
// them.
void CFakeCard::Remove(const std::string& path) {
    nodes_.erase(path);
    auto& children = nodes_[Parent(path)].children;
    children.erase(std::remove(children.begin(), children.end(), Name(path)), children.end());
}

// Skips Link, so the folder is not made and the name is appended even when it is already listed.
void CFakeCard::PutRawEntry(const std::string& folder, const std::string& name, bool isFolder) {
    nodes_[folder].children.push_back(name);
    nodes_[folder + "\\" + name] = SNode{isFolder, "raw", {}};
}

std::vector<SFileInfo> CFakeCard::ListFolder(const std::string& maskedPath, CEvent&,
                                             std::vector<std::string>&, BusError& cutBy) {
    // "\\A\\*.*" becomes "\\A\\" and then "\\A"; "\\*.*" becomes "\\" and then "", the root.
    std::string folder = maskedPath.substr(0, maskedPath.size() - 3);  // drop "*.*"
    if (!folder.empty() && folder.back() == '\\') folder.pop_back();
    std::vector<SFileInfo> list;
    const auto it = nodes_.find(folder);
    if (it == nodes_.end()) return list;
    // The root gets no "..", so an empty root lists nothing while an empty subfolder lists just
    // "..".
    if (!folder.empty()) {
        SFileInfo parent;
        parent.name = "..";
        parent.attributes = kFatDirectory;
        list.push_back(parent);
    }
    for (const std::string& name : it->second.children) {
        const SNode& node = nodes_[folder + "\\" + name];
        SFileInfo info;
        info.name = name;
        // 0x20 is the FAT archive attribute; folders always report size 0.
        info.attributes = node.isFolder ? kFatDirectory : 0x20;
        info.size = node.isFolder ? 0 : static_cast<std::uint32_t>(node.content.size());
        list.push_back(info);
    }
    // A cut listing ends as one whose device stopped answering.
    cutBy = folder == cutListingOf ? BusError::Timeout : BusError::None;
    // Only the first entry is kept: ".." for a subfolder, the first child for the root. The
    // default "-" matches no key, because keys are empty or start with a backslash.
    if (cutBy != BusError::None && list.size() > 1) list.resize(1);
    return list;
}

SCardCopyResult CFakeCard::ReadFileInto(const std::string& cardPath, std::uint64_t offset,
                                        const SFileInfo& entry, int localFd, bool holdSession,
                                        const std::function<void(std::uint64_t)>& onChunk,
                                        CEvent& stop) {
    reads.push_back(cardPath + "@" + std::to_string(offset));
    heldReads.push_back(holdSession);
    SCardCopyResult outcome;
    const std::string& content = nodes_[cardPath].content;
    std::uint64_t pos = offset;
    // Stops at the end of the content or at the entry's declared size, whichever comes first.
    while (pos < content.size() && pos < entry.size) {
        // Checked before each chunk, so failAfterBytes = 0 fails before the first byte, and a
        // limit may be passed by up to one chunk. A set stop wins over both limits in the outcome.
        if (stop.IsSet() || bytesRead >= failAfterBytes || pos - offset >= failEachReadAfterBytes) {
            outcome.end = stop.IsSet() ? ECardCopyEnd::Cancelled : ECardCopyEnd::DeviceError;
            outcome.busError = stop.IsSet() ? BusError::Cancelled : BusError::Timeout;
            return outcome;
        }
        const std::size_t n = std::min<std::size_t>(kCardChunkSize, content.size() - pos);
        if (write(localFd, content.data() + pos, n) != static_cast<ssize_t>(n)) {
            outcome.end = ECardCopyEnd::LocalError;
            outcome.localErrno = errno;
            return outcome;
        }
        pos += n;
        bytesRead += n;
        outcome.bytesWritten += n;
        onChunk(n);
        // The event is set after the chunk that reaches the limit, and the next check reports
        // Cancelled.
        if (stopToSet && bytesRead >= stopAfterBytes) stopToSet->Set();
    }
    // Content of 4 bytes under a declared size of 6 stops at pos 4 and ends as EndOfFile.
    outcome.end = pos >= entry.size ? ECardCopyEnd::Complete : ECardCopyEnd::EndOfFile;
    return outcome;
}

std::optional<std::vector<std::uint8_t>> CFakeCard::ReadChunk(const std::string& cardPath,
                                                              std::uint32_t offset, CEvent&) {
    if (chunkReadsFail) return std::nullopt;
    const std::string& content = nodes_[cardPath].content;
    // An offset equal to the size yields n = 0 and so an empty vector. A larger offset returns
    // empty here, before the subtraction below could wrap.
    if (offset > content.size()) return std::vector<std::uint8_t>();
    const std::size_t n = std::min<std::size_t>(kCardChunkSize, content.size() - offset);
    return std::vector<std::uint8_t>(content.begin() + offset, content.begin() + offset + n);
}

}  // namespace trv::test
