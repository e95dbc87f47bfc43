// The device session's copy of a card file into a local file.

#include "link/bus_operation.h"
#include "link/modbus_helper.h"
#include "protocol/session_exchange.h"

namespace trv {
namespace {

// The device reads its card before it answers a chunk request.
constexpr std::uint32_t kChunkExtraMs = 1000;

SCardCopyResult NotStarted(ECardCopyEnd end, BusError error) {
    SCardCopyResult result;
    result.end = end;
    result.busError = error;
    return result;
}

}  // namespace

SCardCopyResult CModBusHelper::ReadFile(std::uint8_t slave, std::string_view path,
                                        std::uint32_t offset, int localFd, std::uint64_t& fileDone,
                                        std::uint64_t& totalDone, bool holdLock,
                                        const SFileInfo* info, const CEvent* cancel,
                                        const CardChunkNotify& onChunk) {
    if (!IsInitialized()) {
        ReportStatus();
        return NotStarted(ECardCopyEnd::DeviceError, BusError::Uninitialized);
    }
    std::optional<CBusOperation> held;
    if (holdLock) {
        held.emplace(*this, cancel);
        if (!*held) return NotStarted(ECardCopyEnd::Cancelled, BusError::Cancelled);
    }
    SFileInfo fetched;
    if (info == nullptr) {
        if (!GetDirectoryInfo(slave, path, fetched, true, cancel))
            return NotStarted(ECardCopyEnd::DeviceError, LastBusError());
        info = &fetched;
    }
    if (info->IsDirectory()) return NotStarted(ECardCopyEnd::NotAFile, BusError::None);

    CardExchange exchange;
    if (held) {
        held->ExtendReadTimeout(kChunkExtraMs);
        exchange = CardExchangeOf(*held, slave);
    } else {
        // Every chunk is an operation of its own: other requests get the bus in between.
        exchange = [this, slave, cancel](const SCardRequest& request, BusError& error) {
            CBusOperation op(*this, cancel);
            if (!op) {
                error = IsInitialized() ? BusError::Cancelled : BusError::Uninitialized;
                return std::optional<std::vector<std::uint8_t>>();
            }
            op.ExtendReadTimeout(kChunkExtraMs);
            return CardExchangeOf(op, slave)(request, error);
        };
    }
    return CopyCardFile(exchange, path, offset, *info, localFd, fileDone, totalDone, cancel,
                        onChunk);
}

}  // namespace trv
