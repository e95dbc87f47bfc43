#pragma once
// ICardFiles: what the card copy needs of the device, as one small interface. The device session
// provides the real one; tests may give a card of their own to reach cases a device rarely shows.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/event.h"
#include "protocol/records/device_records.h"

namespace trv {

// How a read of a card file ended.
struct SCardReadOutcome {
    std::uint64_t bytesWritten = 0;  // intact bytes appended to the local file
    bool complete = false;           // the local file reached the card size
    bool localError = false;         // writing the local file failed
    int busError = 0;                // the device's error when not complete (0: none)
};

class ICardFiles {
public:
    virtual ~ICardFiles() = default;

    // The entries of a card folder given with its mask ("\\*.*", "\\A\\B\\*.*"), in the device's
    // order; ".." entries stay, "." entries are dropped. Empty or partial when the device fails.
    // Names that must not become part of a local path are left out and added to rejectedNames.
    // cutBy is 0 when the listing ended as a device ends it, otherwise the bus error of the
    // exchange that failed (a code of link/bus_error.h).
    virtual std::vector<SFileInfo> ListFolder(const std::string& maskedPath, CEvent& stop,
                                              std::vector<std::string>& rejectedNames,
                                              std::uint32_t& cutBy) = 0;

    // Appends the card file from offset to the open local descriptor, which stands at offset.
    // holdSession keeps the device to this read for the whole file; without it other requests
    // may come between the chunks. onChunk(bytes) is called after every chunk written. Only
    // intact chunks are written.
    virtual SCardReadOutcome ReadFileInto(const std::string& cardPath, std::uint64_t offset,
                                          const SFileInfo& entry, int localFd, bool holdSession,
                                          const std::function<void(std::uint64_t)>& onChunk,
                                          CEvent& stop) = 0;

    // One chunk of at most 246 bytes at offset; nullopt when the device did not give it.
    virtual std::optional<std::vector<std::uint8_t>> ReadChunk(const std::string& cardPath,
                                                               std::uint32_t offset, CEvent& stop) = 0;
};

}  // namespace trv
