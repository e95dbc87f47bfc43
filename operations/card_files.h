#pragma once
// ICardFiles: what the card copy needs of the device, as one small interface. The device session
// provides the real one; tests may give a card of their own to reach cases a device rarely shows.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "link/bus_error.h"
#include "platform/event.h"
#include "protocol/card_file_copy.h"
#include "protocol/records/device_records.h"

namespace trv {

class ICardFiles {
public:
    virtual ~ICardFiles() = default;

    // The entries of a card folder given with its mask ("\\*.*", "\\A\\B\\*.*"), in the device's
    // order; ".." entries stay, "." entries are dropped. Empty or partial when the device fails.
    // Names that must not become part of a local path are left out and added to rejectedNames.
    // cutBy is BusError::None when the listing ended as a device ends it (see
    // ListingEndedNormally), otherwise the bus error of the exchange that failed.
    virtual std::vector<SFileInfo> ListFolder(const std::string& maskedPath, CEvent& stop,
                                              std::vector<std::string>& rejectedNames,
                                              BusError& cutBy) = 0;

    // Appends the card file from offset to the open local descriptor, which stands at offset.
    // holdSession keeps the device to this read for the whole file; without it other requests
    // may come between the chunks. onChunk(bytes) is called after every chunk written. Only
    // intact chunks are written. The result is that of a card file copy (card_file_copy.h).
    virtual SCardCopyResult ReadFileInto(const std::string& cardPath, std::uint64_t offset,
                                         const SFileInfo& entry, int localFd, bool holdSession,
                                         const std::function<void(std::uint64_t)>& onChunk,
                                         CEvent& stop) = 0;

    // One chunk of at most 246 bytes at offset; nullopt when the device did not give it.
    virtual std::optional<std::vector<std::uint8_t>> ReadChunk(const std::string& cardPath,
                                                               std::uint32_t offset, CEvent& stop) = 0;
};

}  // namespace trv
