#pragma once
// An in-memory memory card for the copy rules: folders and files by card path, with the device
// behaviour a test needs to provoke (a read that stops after some bytes, a chunk that fails).

#include <map>
#include <string>
#include <vector>

#include "operations/card_files.h"

namespace trv::test {

class CFakeCard : public ICardFiles {
public:
    // "\\A\\B\\F.CSV" with its bytes; folders on the way are made.
    void PutFile(const std::string& path, const std::string& content);
    void PutFolder(const std::string& path);
    void Remove(const std::string& path);
    // An entry with a name the card should never have (for the name checks).
    void PutRawEntry(const std::string& folder, const std::string& name, bool isFolder);

    // Hands out every entry as it stands, also unsafe names: the copy must check them itself.
    std::vector<SFileInfo> ListFolder(const std::string& maskedPath, CEvent& stop,
                                      std::vector<std::string>& rejectedNames,
                                      BusError& cutBy) override;
    SCardCopyResult ReadFileInto(const std::string& cardPath, std::uint64_t offset,
                                 const SFileInfo& entry, int localFd, bool holdSession,
                                 const std::function<void(std::uint64_t)>& onChunk,
                                 CEvent& stop) override;
    std::optional<std::vector<std::uint8_t>> ReadChunk(const std::string& cardPath,
                                                       std::uint32_t offset, CEvent& stop) override;

    // Reads give up (as a device that stops answering) after this many bytes in total.
    std::uint64_t failAfterBytes = UINT64_MAX;
    // Each read gives up after this many bytes of its own (a device that loses answers now and then).
    std::uint64_t failEachReadAfterBytes = UINT64_MAX;
    // A read that passes this many bytes sets the event (a cancel arriving mid-file).
    std::uint64_t stopAfterBytes = UINT64_MAX;
    CEvent* stopToSet = nullptr;
    bool chunkReadsFail = false;
    // Listings of this folder ("" is the root) end after its first entry, as by a failed exchange.
    std::string cutListingOf = "-";
    std::uint64_t bytesRead = 0;        // bytes sent by ReadFileInto, all runs
    std::vector<std::string> reads;     // "path@offset" of every ReadFileInto
    std::vector<bool> heldReads;        // holdSession of every ReadFileInto

private:
    struct SNode {
        bool isFolder = false;
        std::string content;
        std::vector<std::string> children;  // names in creation order
    };
    void Link(const std::string& path);
    std::map<std::string, SNode> nodes_{{"", SNode{true, {}, {}}}};
};

}  // namespace trv::test
