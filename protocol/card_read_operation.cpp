// The device session's copy of a card file into a local file.

#include "link/bus_operation.h"
#include "protocol/session_exchange.h"
#include "protocol/session_operations.h"

namespace trv {
namespace {

// The device reads its card before it answers a chunk request.
constexpr std::uint32_t kChunkExtraMs = 1000;

// Result for a copy that ends before any chunk is asked for; fields other than end and busError
// keep their defaults.
SCardCopyResult NotStarted(ECardCopyEnd end, BusError error) {
    SCardCopyResult result;
    result.end = end;
    result.busError = error;
    return result;
}

}  // namespace

// Copies one card file through CopyCardFile, choosing how chunks reach the bus: under one held
// operation when holdLock is set, otherwise one operation per chunk.
SCardCopyResult ReadFile(CModBusHelper& session, std::uint8_t slave, std::string_view path,
                         std::uint32_t offset, int localFd, std::uint64_t& fileDone,
                         std::uint64_t& totalDone, bool holdLock, const SFileInfo* info,
                         const CEvent* cancel, const CardChunkNotify& onChunk) {
    if (!session.IsInitialized()) {
        session.ReportStatus();
        return NotStarted(ECardCopyEnd::DeviceError, BusError::Uninitialized);
    }
    std::optional<CBusOperation> held;
    if (holdLock) {
        held.emplace(session, cancel);
        // Failing to take the held operation is reported as a cancel.
        if (!*held) return NotStarted(ECardCopyEnd::Cancelled, BusError::Cancelled);
    }
    SFileInfo fetched;
    // Without an entry from the caller, the file's own entry is asked for by its path; a failed
    // ask reports the session's last bus error.
    if (info == nullptr) {
        if (!GetDirectoryInfo(session, slave, path, fetched, true, cancel))
            return NotStarted(ECardCopyEnd::DeviceError, session.LastBusError());
        info = &fetched;
    }
    if (info->IsDirectory()) return NotStarted(ECardCopyEnd::NotAFile, BusError::None);

    CardExchange exchange;
    if (held) {
        held->ExtendReadTimeout(kChunkExtraMs);
        exchange = CardExchangeOf(*held, slave);
    } else {
        // Every chunk is an operation of its own: other requests get the bus in between.
        exchange = [&session, slave, cancel](const SCardRequest& request, BusError& error) {
            CBusOperation op(session, cancel);
            if (!op) {
                // A failed operation is told apart by the session's state: uninitialized if it
                // lost its setup, otherwise taken as cancelled.
                error = session.IsInitialized() ? BusError::Cancelled : BusError::Uninitialized;
                return std::optional<std::vector<std::uint8_t>>();
            }
            // Each fresh operation needs the chunk's extra time again, whereas the held one gets
            // it once.
            op.ExtendReadTimeout(kChunkExtraMs);
            return CardExchangeOf(op, slave)(request, error);
        };
    }
    return CopyCardFile(exchange, path, offset, *info, localFd, fileDone, totalDone, cancel,
                        onChunk);
}

}  // namespace trv
