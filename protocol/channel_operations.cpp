// The device session's operations on the 64 archive channel blocks.

#include "link/bus_operation.h"
#include "protocol/channel_codec.h"
#include "protocol/channel_name_rule.h"
#include "protocol/session_exchange.h"
#include "protocol/session_operations.h"
#include "settings/localization.h"

namespace trv {
namespace {

// A slot of the channel array that was not read: all zero, marked by its channel number.
SIndividualArchiveParameters NotReadChannel() {
    SIndividualArchiveParameters r;
    r.networkAddress = 0;
    r.responseTimeout = 0;
    r.index = 0;
    // kChannelNotRead marks slots left when reading stops early; readers of the array tell them
    // apart by channel number.
    r.channelNumber = kChannelNotRead;
    return r;
}

}  // namespace

// Reads one channel block under its own bus operation, decodes it and applies the name rule;
// nullptr when the channel number is out of range, the operation cannot start, or the read or
// decoding fails.
std::unique_ptr<SIndividualArchiveParameters> ReadIndividualArchiveParameters(
    CModBusHelper& session, std::uint8_t slave, std::uint16_t channel, const CEvent* cancel) {
    const auto block = ChannelBlock(channel);
    if (!block) return nullptr;
    CBusOperation op(session, cancel);
    if (!op) return nullptr;
    const auto words = ReadBlock(op, slave, *block);
    const auto decoded = words ? DecodeChannel(*words, channel) : std::nullopt;
    if (!decoded) return nullptr;
    auto record = std::make_unique<SIndividualArchiveParameters>(*decoded);
    const std::string pattern = GetLocalization()->GetText("IDS_CHANEL_NAME_PATTERN", 254);
    // Written back under the same lock; its outcome does not change the record returned.
    if (ApplyChannelNameRule(*record, pattern))
        WriteIndividualArchiveParameters(session, slave, *record, cancel);
    // The record returned already holds the replacement name, whether or not the write-back
    // succeeded.
    return record;
}

bool WriteIndividualArchiveParameters(CModBusHelper& session, std::uint8_t slave,
                                      const SIndividualArchiveParameters& record,
                                      const CEvent* cancel) {
    // An out-of-range channel number is refused before the bus is touched.
    const auto block = ChannelBlock(record.channelNumber);
    if (!block) return false;
    CBusOperation op(session, cancel);
    return op && WriteBlock(op, slave, block->first, EncodeChannel(record));
}

std::unique_ptr<std::array<SIndividualArchiveParameters, kChannelCount>>
ReadAllIndividualArchiveParameters(CModBusHelper& session, std::uint8_t slave,
                                   const CEvent* cancel) {
    // An uninitialized session is reported and yields nullptr, unlike a failed read, which yields
    // a partial array.
    if (!session.IsInitialized()) {
        session.ReportStatus();
        return nullptr;
    }
    auto channels = std::make_unique<std::array<SIndividualArchiveParameters, kChannelCount>>();
    channels->fill(NotReadChannel());
    // Reading stops at the first failed channel; it and every later slot keep the not-read mark,
    // so a partial array is still returned.
    for (std::uint16_t channel = 0; channel < kChannelCount; ++channel) {
        auto record = ReadIndividualArchiveParameters(session, slave, channel, cancel);
        if (!record) break;
        (*channels)[channel] = std::move(*record);
    }
    return channels;
}

bool WriteAllIndividualArchiveParameters(
    CModBusHelper& session, std::uint8_t slave,
    const std::array<SIndividualArchiveParameters, kChannelCount>& records, const CEvent* cancel) {
    // Writing stops at the first failure; channels before it are already written and not undone.
    for (const auto& record : records)
        if (!WriteIndividualArchiveParameters(session, slave, record, cancel)) return false;
    return true;
}

}  // namespace trv
