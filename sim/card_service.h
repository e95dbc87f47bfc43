#pragma once
// Function 0x47, the memory card, served from a host folder.
//
//   1  directory info: with a mask ("\ARCH\*.*") starts a listing and answers its first entry (a
//      folder below the root begins with "." and "..", as on FAT); with a plain path answers that
//      file's or folder's own entry. Exception 4: the folder is not there; 6: nothing matches.
//   2  entry n of the listing started last (n from 0, the entry answered by 1); 6 when there are
//      no more.
//   3  first chunk: offset and path; 4 next chunk of that file: offset. At most 246 bytes after the
//      4-byte offset echo; exception 5 past the end of the file, 4 when it cannot be read.
//   5  delete a file or an empty folder; answers one byte 0; exception 4 when it cannot.
//   6  card status: state byte, total and free bytes as little-endian 64-bit values (statvfs of the
//      folder); state 0 and no sizes when the folder is gone. A card of a given capacity reports
//      that capacity and, as free, the capacity less the sizes of its files (never more than the
//      host has free).
// Malformed request data is answered with exception 3, an unknown sub-function with 1.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sim/bytes.h"
#include "sim/card_folder.h"
#include "sim/modbus_exception.h"

namespace trv::sim {

constexpr std::size_t kCardChunkBytes = 246;
constexpr std::size_t kCardStatusBytes = 17;

class CardService {
public:
    // capacity: the size of the simulated card in bytes; 0 for the size of the host file system.
    CardService(std::string root, std::uint64_t capacity) : folder_(std::move(root)), capacity_(capacity) {}

    // Answer data for the sub-function (what follows the byte count m), or an exception.
    Exception Handle(std::uint8_t sub, std::span<const std::uint8_t> data, Bytes& answer);

    bool Present() const;

private:
    Exception DirectoryInfo(std::span<const std::uint8_t> data, Bytes& answer);
    Exception DirectoryItem(std::span<const std::uint8_t> data, Bytes& answer);
    Exception ReadFirst(std::span<const std::uint8_t> data, Bytes& answer);
    Exception ReadNext(std::span<const std::uint8_t> data, Bytes& answer);
    Exception Delete(std::span<const std::uint8_t> data, Bytes& answer);
    Exception Status(Bytes& answer) const;

    Exception StartListing(const std::vector<std::string>& folderNames, const std::string& mask);
    Exception ReadChunk(std::uint32_t offset, Bytes& answer);
    Bytes EntryRecord(const std::string& cardName, const struct stat& st, int folderFd) const;
    std::uint16_t EntryCount(int folderFd, bool isRoot) const;
    std::uint64_t BytesInFiles(int folderFd, int depth) const;

    CardFolder folder_;
    std::uint64_t capacity_;
    std::vector<Bytes> listing_;            // the records of the listing started last
    bool listingStarted_ = false;
    std::optional<std::vector<std::string>> readPath_;  // the file of the last first-chunk request
};

}  // namespace trv::sim
