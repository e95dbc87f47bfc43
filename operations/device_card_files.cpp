#include "operations/device_card_files.h"

#include <limits>

#include "protocol/session_operations.h"

namespace trv {

std::vector<SFileInfo> CDeviceCardFiles::ListFolder(const std::string& maskedPath, CEvent& stop,
                                                    std::vector<std::string>& rejectedNames,
                                                    std::uint32_t& cutBy) {
    std::vector<SFileInfo> entries =
        GetDirectoryListing(session_, slave_, maskedPath, false, &stop, &rejectedNames);
    // A device ends a listing with "no more files" ("no files" for an empty card), or by
    // repeating its last entry; any other error cut the listing short.
    const BusError end = session_.LastBusError();
    const bool complete = end == BusError::NoMoreFiles || end == BusError::NoFiles || end == BusError::None;
    cutBy = complete ? 0 : ToCode(end);
    return entries;
}

SCardReadOutcome CDeviceCardFiles::ReadFileInto(const std::string& cardPath, std::uint64_t offset,
                                                const SFileInfo& entry, int localFd,
                                                bool holdSession,
                                                const std::function<void(std::uint64_t)>& onChunk,
                                                CEvent& stop) {
    SCardReadOutcome outcome;
    if (offset > std::numeric_limits<std::uint32_t>::max()) {
        outcome.busError = ToCode(BusError::InvalidAnswerData);
        return outcome;
    }
    std::uint64_t fileDone = offset, totalDone = 0;
    const SCardCopyResult result = ReadFile(
        session_, slave_, cardPath, static_cast<std::uint32_t>(offset), localFd, fileDone,
        totalDone, holdSession, &entry, &stop, [&onChunk](std::size_t bytes) { onChunk(bytes); });
    outcome.bytesWritten = result.bytesWritten;
    outcome.complete = result.end == ECardCopyEnd::Complete;
    outcome.localError = result.end == ECardCopyEnd::LocalError;
    outcome.busError = static_cast<int>(ToCode(result.busError));
    return outcome;
}

std::optional<std::vector<std::uint8_t>> CDeviceCardFiles::ReadChunk(const std::string& cardPath,
                                                                     std::uint32_t offset,
                                                                     CEvent& stop) {
    SReadBuffer buffer;
    if (!ReadFileFirst(session_, slave_, cardPath, offset, buffer, true, &stop))
        return std::nullopt;
    if (session_.LastOperationFailed()) return std::nullopt;
    return std::move(buffer.bytes);
}

}  // namespace trv
