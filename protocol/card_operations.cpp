// The device session's memory-card operations: directory entries and listings, single chunks,
// deletion and the card status.

#include "link/bus_operation.h"
#include "protocol/card_answers.h"
#include "protocol/card_listing.h"
#include "protocol/card_path.h"
#include "protocol/session_exchange.h"
#include "protocol/session_operations.h"

namespace trv {
namespace {

// The device reads its card before it answers.
constexpr std::uint32_t kDirectoryExtraMs = 250;
constexpr std::uint32_t kChunkExtraMs = 1000;
constexpr std::uint32_t kStatusExtraMs = 1000;

bool GetEntry(CBusOperation& op, std::uint8_t slave, const std::optional<SCardRequest>& request,
              SFileInfo& info, bool extendTimeout) {
    if (!op || !request) return false;
    if (extendTimeout) op.ExtendReadTimeout(kDirectoryExtraMs);
    BusError error = BusError::None;
    const auto answer =
        ExchangeWithBusyRepetition(CardExchangeOf(op, slave), *request, error, op.CancelEvent());
    // The answer rules have checked the record; decoding it again cannot fail.
    const auto entry = answer ? DecodeEntryRecord(*answer) : std::nullopt;
    if (!entry) return false;
    info = *entry;
    return true;
}

bool ReadChunk(CBusOperation& op, std::uint8_t slave, const std::optional<SCardRequest>& request,
               std::uint32_t offset, SReadBuffer& buffer, bool extendTimeout) {
    if (!op) return false;
    buffer.bytes.clear();
    if (!request) return true;
    if (extendTimeout) op.ExtendReadTimeout(kChunkExtraMs);
    BusError error = BusError::None;
    const auto answer = CardExchangeOf(op, slave)(*request, error);
    const auto chunk = answer ? ChunkBytes(*answer, offset) : std::nullopt;
    if (chunk) buffer.bytes.assign(chunk->begin(), chunk->end());
    return true;
}

// Asks for an entry up to asks times until the answer is one the listing takes; false when an ask
// fails or every answer repeats the entry before.
template <class Ask>
bool AskUntilNewEntry(unsigned asks, CCardListing& listing, const SFileInfo& entry, Ask&& ask) {
    for (unsigned n = 0; n < asks; ++n) {
        if (!ask()) return false;
        if (listing.Offer(entry)) return true;
    }
    return false;
}

}  // namespace

bool GetDirectoryInfo(CModBusHelper& session, std::uint8_t slave, std::string_view maskedPath,
                      SFileInfo& info, bool extendTimeout, const CEvent* cancel) {
    CBusOperation op(session, cancel);
    const auto request = DirectoryInfoRequest(maskedPath);
    // A path no request can carry (too long; a NUL, which no name from the card or the command
    // line holds, is refused the same way) is not sent. The operation must
    // still end as failed: otherwise the outcome of the exchange before it (a listing's "no more
    // files") would stand for this one, and a folder that was never listed would pass for empty.
    if (!request) op.MarkNotSent(BusError::CardPathTooLong);
    return GetEntry(op, slave, request, info, extendTimeout);
}

bool GetDirectoryItemInfo(CModBusHelper& session, std::uint8_t slave, std::uint16_t n,
                          SFileInfo& info, bool extendTimeout, const CEvent* cancel) {
    CBusOperation op(session, cancel);
    return GetEntry(op, slave, DirectoryItemRequest(n), info, extendTimeout);
}

std::vector<SFileInfo> GetDirectoryListing(CModBusHelper& session, std::uint8_t slave,
                                           std::string_view maskedPath, bool holdLock,
                                           const CEvent* cancel,
                                           std::vector<std::string>* rejectedNames) {
    std::optional<CBusOperation> held;
    if (holdLock) {
        held.emplace(session, cancel);
        if (!*held) return {};
        held->ExtendReadTimeout(kDirectoryExtraMs);
    }
    const bool extendEach = !holdLock;
    CCardListing listing;
    SFileInfo entry;
    // Entry n, and as how many attempts its exchange was made: each is an answer that may still
    // come late.
    unsigned attempts = 0;
    const auto askItem = [&](std::uint16_t n) {
        CBusOperation op(session, cancel);
        attempts = op.RetryCount() + 1;
        return GetEntry(op, slave, DirectoryItemRequest(n), entry, extendEach);
    };
    // Entry numbers count within the directory last asked for: when that request failed, they
    // would list whatever directory the device had open before, so the listing ends there.
    if (GetDirectoryInfo(session, slave, maskedPath, entry, extendEach, cancel) &&
        listing.Offer(entry)) {
        for (std::uint32_t n = 1; n <= CCardListing::kLastEntryNumber; ++n) {
            const auto number = static_cast<std::uint16_t>(n);
            if (!askItem(number)) break;
            if (listing.Offer(entry)) continue;
            // The entry repeats the one before. A device ends some listings that way, but a late
            // answer to an earlier request, taken for this one, looks the same. Every attempt of
            // the exchange before that timed out may still be answered, so the entry is asked for
            // as many more times as an exchange makes attempts: each ask takes one such answer
            // away, and only a device that really ends here repeats the entry every time.
            if (!AskUntilNewEntry(attempts, listing, entry, [&] { return askItem(number); })) break;
        }
    }
    if (rejectedNames != nullptr)
        rejectedNames->insert(rejectedNames->end(), listing.RejectedNames().begin(),
                              listing.RejectedNames().end());
    return listing.TakeEntries();
}

bool ReadFileFirst(CModBusHelper& session, std::uint8_t slave, std::string_view path,
                   std::uint32_t offset, SReadBuffer& buffer, bool extendTimeout,
                   const CEvent* cancel) {
    CBusOperation op(session, cancel);
    const auto request = ReadFirstRequest(offset, path);
    // Unsent, as for the directory information: an empty chunk must not read as the file's end.
    if (!request) op.MarkNotSent(BusError::CardPathTooLong);
    return ReadChunk(op, slave, request, offset, buffer, extendTimeout);
}

bool ReadFileNext(CModBusHelper& session, std::uint8_t slave, std::uint32_t offset,
                  SReadBuffer& buffer, bool extendTimeout, const CEvent* cancel) {
    CBusOperation op(session, cancel);
    return ReadChunk(op, slave, ReadNextRequest(offset), offset, buffer, extendTimeout);
}

bool CardDelete(CModBusHelper& session, std::uint8_t slave, std::string_view path,
                const CEvent* cancel) {
    CBusOperation op(session, cancel);
    const auto request = DeleteRequest(path);
    if (!op) return false;
    if (!request) {
        op.MarkNotSent(BusError::CardPathTooLong);
        return false;
    }
    BusError error = BusError::None;
    return CardExchangeOf(op, slave)(*request, error).has_value();
}

bool DeleteItem(CModBusHelper& session, std::uint8_t slave, std::string_view path, bool isDirectory,
                bool holdLock, const CEvent* cancel) {
    if (!session.IsInitialized()) {
        session.ReportStatus();
        return false;
    }
    std::optional<CBusOperation> held;
    if (holdLock || !isDirectory) {
        held.emplace(session, cancel);
        if (!*held) return false;
    }
    if (!isDirectory) return CardDelete(session, slave, path, cancel);
    for (const SFileInfo& entry :
         GetDirectoryListing(session, slave, CardListingMask(path), holdLock, cancel)) {
        if (entry.name == "..") continue;
        if (!DeleteItem(session, slave, JoinCardPath(path, entry.name), entry.IsDirectory(),
                        holdLock, cancel))
            return false;
    }
    return CardDelete(session, slave, path, cancel);
}

std::unique_ptr<SCardStatus> GetCardStatus(CModBusHelper& session, std::uint8_t slave,
                                           const CEvent* cancel) {
    CBusOperation op(session, cancel);
    if (!op) return nullptr;
    op.ExtendReadTimeout(kStatusExtraMs);
    BusError error = BusError::None;
    const auto answer =
        ExchangeWithBusyRepetition(CardExchangeOf(op, slave), CardStatusRequest(), error, cancel);
    const auto status = answer ? DecodeCardStatus(*answer) : std::nullopt;
    return status ? std::make_unique<SCardStatus>(*status) : nullptr;
}

}  // namespace trv
