/*
 * Reaches the memory card through a Modbus session at one slave address. Listings and reads are
 * forwarded to the session operations, and the session's last bus error becomes each listing's cut
 * reason.
 */
#include "operations/device_card_files.h"

#include <limits>

#include "protocol/card_listing.h"
#include "protocol/session_operations.h"

namespace trv {

std::vector<SFileInfo> CDeviceCardFiles::ListFolder(const std::string& maskedPath, CEvent& stop,
                                                    std::vector<std::string>& rejectedNames,
                                                    BusError& cutBy) {
    std::vector<SFileInfo> entries =
        GetDirectoryListing(session_, slave_, maskedPath, false, &stop, &rejectedNames);
    // The session's last bus error is read right after the listing. An error that
    // ListingEndedNormally accepts becomes None; any other stays in cutBy to tell the caller the
    // listing was cut.
    const BusError end = session_.LastBusError();
    cutBy = ListingEndedNormally(end) ? BusError::None : end;
    return entries;
}

SCardCopyResult CDeviceCardFiles::ReadFileInto(const std::string& cardPath, std::uint64_t offset,
                                               const SFileInfo& entry, int localFd,
                                               bool holdSession,
                                               const std::function<void(std::uint64_t)>& onChunk,
                                               CEvent& stop) {
    if (offset > std::numeric_limits<std::uint32_t>::max()) {
        // No chunk request can carry the offset: a card file is never that long.
        SCardCopyResult result;
        result.end = ECardCopyEnd::DeviceError;
        result.busError = BusError::InvalidAnswerData;
        return result;
    }
    // fileDone starts at the offset because the read continues from there. totalDone only feeds
    // ReadFile and is then dropped; the caller learns each chunk's size through onChunk instead.
    std::uint64_t fileDone = offset, totalDone = 0;
    return ReadFile(session_, slave_, cardPath, static_cast<std::uint32_t>(offset), localFd,
                    fileDone, totalDone, holdSession, &entry, &stop,
                    [&onChunk](std::size_t bytes) { onChunk(bytes); });
}

std::optional<std::vector<std::uint8_t>> CDeviceCardFiles::ReadChunk(const std::string& cardPath,
                                                                     std::uint32_t offset,
                                                                     CEvent& stop) {
    SReadBuffer buffer;
    if (!ReadFileFirst(session_, slave_, cardPath, offset, buffer, true, &stop))
        return std::nullopt;
    // A read that returned true while the session noted a failed operation also yields no bytes.
    if (session_.LastOperationFailed()) return std::nullopt;
    return std::move(buffer.bytes);
}

}  // namespace trv
