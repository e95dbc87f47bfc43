#pragma once
// Copies a card file, from an offset on, into a local file, chunk by chunk: the first chunk
// request names the file and the offset, every next one asks for the offset that follows the
// bytes written so far. Only the file bytes of answers that passed every check (CRC, offset echo,
// length) are written, and never beyond the size the file's entry gives, so a copy that ends
// early leaves the local file exactly as long as the bytes that arrived intact and the counters
// equal to what was written: it can be continued from its end.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "link/bus_error.h"
#include "platform/event.h"
#include "protocol/card_exchange.h"
#include "protocol/records/device_records.h"

namespace trv {

enum class ECardCopyEnd {
    Complete,     // the local file reached the size in the entry
    EndOfFile,    // the device ended the file (a short or empty chunk) before that size
    DeviceError,  // a request failed; busError says why
    LocalError,   // the local file could not be written; localErrno says why
    Cancelled,    // cancelled between two requests or during one (busError 41)
    NotAFile,     // the path names a directory: nothing to copy
};

struct SCardCopyResult {
    ECardCopyEnd end = ECardCopyEnd::Complete;
    BusError busError = BusError::None;
    int localErrno = 0;
    std::uint64_t bytesWritten = 0;
};

// Called after each chunk written, with its byte count.
using CardChunkNotify = std::function<void(std::size_t bytes)>;

// Reads the card file at cardPath (size from `entry`) from `offset` and appends it to the local
// descriptor, which stands at the place of that offset. Busy answers are repeated. fileDone and
// totalDone grow by every byte written. The cancel event is looked at before every request.
SCardCopyResult CopyCardFile(const CardExchange& exchange, std::string_view cardPath,
                             std::uint32_t offset, const SFileInfo& entry, int localFd,
                             std::uint64_t& fileDone, std::uint64_t& totalDone,
                             const CEvent* cancel, const CardChunkNotify& onChunk = {});

}  // namespace trv
