// The device session's operations on the parameter register blocks other than the channels.

#include "link/bus_operation.h"
#include "protocol/archive_texts_codec.h"
#include "protocol/current_inputs_codec.h"
#include "protocol/date_time_codec.h"
#include "protocol/firmware_version.h"
#include "protocol/global_archive_codec.h"
#include "protocol/live_values_codec.h"
#include "protocol/net_parameters_codec.h"
#include "protocol/schedule_codec.h"
#include "protocol/session_exchange.h"
#include "protocol/session_operations.h"
#include "protocol/slave_id.h"

namespace trv {
namespace {

// The firmware version from the slave ID; nullopt when it could not be read.
std::optional<std::uint32_t> FirmwareVersion(CBusOperation& op, std::uint8_t slave) {
    // A failed slave ID request gives nullopt; an ID text without the expected prefix still gives
    // version 0, which HasArchiveTexts treats as older firmware.
    const auto id = op.ReportSlaveId(slave);
    if (!id) return std::nullopt;
    return FirmwareVersionHundredths(SlaveIdText(*id));
}

}  // namespace

// One bus operation per call; any failure along the way (the operation cannot start, the read
// fails, or the register count is wrong) gives nullptr rather than a partial record.
std::unique_ptr<SNetParameters> ReadNetParameters(CModBusHelper& session, std::uint8_t slave,
                                                  const CEvent* cancel) {
    CBusOperation op(session, cancel);
    if (!op) return nullptr;
    const auto words = ReadBlock(op, slave, kNetParametersBlock);
    if (!words) return nullptr;
    const auto record = DecodeNetParameters(*words);
    return record ? std::make_unique<SNetParameters>(*record) : nullptr;
}

// Encodes the record and writes it at the block's first address; the short-circuit keeps the write
// from running when the operation cannot start.
bool WriteNetParameters(CModBusHelper& session, std::uint8_t slave, const SNetParameters& record,
                        const CEvent* cancel) {
    CBusOperation op(session, cancel);
    return op && WriteBlock(op, slave, kNetParametersBlock.first, EncodeNetParameters(record));
}

// Reads the numeric block first, then asks for the slave ID to decide whether this firmware has
// the archive texts block.
std::unique_ptr<SGlobalArchiveParameters> ReadGlobalArchiveParameters(CModBusHelper& session,
                                                                      std::uint8_t slave,
                                                                      const CEvent* cancel) {
    CBusOperation op(session, cancel);
    if (!op) return nullptr;
    const auto words = ReadBlock(op, slave, kGlobalArchiveBlock);
    if (!words) return nullptr;
    const auto decoded = DecodeGlobalArchiveParameters(*words);
    if (!decoded) return nullptr;
    auto record = std::make_unique<SGlobalArchiveParameters>(*decoded);
    // The version is asked for only after the numeric block decodes, so a failed slave ID request
    // still returns the numeric record with empty texts.
    const auto version = FirmwareVersion(op, slave);
    if (version && HasArchiveTexts(*version)) {
        // A failed texts read is ignored here: the record keeps its numeric fields and empty
        // texts, whereas the write reports a failed texts step as false.
        if (const auto texts = ReadBlock(op, slave, kArchiveTextsBlock))
            DecodeArchiveTexts(*texts, *record);
    }
    return record;
}

bool WriteGlobalArchiveParameters(CModBusHelper& session, std::uint8_t slave,
                                  const SGlobalArchiveParameters& record, const CEvent* cancel) {
    CBusOperation op(session, cancel);
    if (!op) return false;
    if (!WriteBlock(op, slave, kGlobalArchiveBlock.first, EncodeGlobalArchiveParameters(record)))
        return false;
    // Without the version it is unknown whether the texts belonged on the device: the write is
    // not complete, and saying it succeeded would hide that.
    const auto version = FirmwareVersion(op, slave);
    if (!version) return false;
    // Firmware before 1.45 has no texts block, so the numeric write alone completes the job;
    // version 0 from an unrecognised ID also ends here.
    if (!HasArchiveTexts(*version)) return true;
    return WriteBlock(op, slave, kArchiveTextsBlock.first, EncodeArchiveTexts(record));
}

std::unique_ptr<STrvDateTime> ReadDateTime(CModBusHelper& session, std::uint8_t slave,
                                           const CEvent* cancel) {
    CBusOperation op(session, cancel);
    if (!op) return nullptr;
    const auto words = ReadBlock(op, slave, kDateTimeBlock);
    if (!words) return nullptr;
    const auto record = DecodeDateTime(*words);
    return record ? std::make_unique<STrvDateTime>(*record) : nullptr;
}

bool WriteDateTime(CModBusHelper& session, std::uint8_t slave, const STrvDateTime& record,
                   const CEvent* cancel) {
    CBusOperation op(session, cancel);
    return op && WriteBlock(op, slave, kDateTimeBlock.first, EncodeDateTime(record));
}

// The current inputs travel as one block; nullptr unless the whole block reads and decodes.
std::unique_ptr<std::array<SCurrentChannelArchiveParameters, kCurrentInputCount>>
ReadCurrentChannelParameters(CModBusHelper& session, std::uint8_t slave, const CEvent* cancel) {
    CBusOperation op(session, cancel);
    if (!op) return nullptr;
    const auto words = ReadBlock(op, slave, kCurrentInputsBlock);
    if (!words) return nullptr;
    const auto inputs = DecodeCurrentInputs(*words);
    return inputs ? std::make_unique<CurrentInputs>(*inputs) : nullptr;
}

bool WriteCurrentChannelParameters(CModBusHelper& session, std::uint8_t slave,
                                   const CurrentInputs& inputs, const CEvent* cancel) {
    CBusOperation op(session, cancel);
    return op && WriteBlock(op, slave, kCurrentInputsBlock.first, EncodeCurrentInputs(inputs));
}

// Unlike the other reads, this returns a record even when bus reads fail after the operation has
// started; only an operation that cannot start gives nullptr.
std::unique_ptr<std::array<SChannelOperationalParameters, kChannelCount>>
ReadChannelOperationalParameters(CModBusHelper& session, std::uint8_t slave, const CEvent* cancel) {
    CBusOperation op(session, cancel);
    if (!op) return nullptr;
    // Every channel starts as "not read"; a part that fails leaves its channels and all later
    // ones so.
    auto channels = std::make_unique<std::array<SChannelOperationalParameters, kChannelCount>>();
    // next counts the channels filled so far: 40 after the first part of 120 registers, 64 after
    // the second part of 72.
    std::size_t next = 0;
    for (const SRegisterBlock& part : kLiveValueReads) {
        const auto words = ReadBlock(op, slave, part);
        const auto decoded = words ? DecodeLiveValues(*words) : std::nullopt;
        if (!decoded) break;
        // The parts of kLiveValueReads must together hold no more than kChannelCount channels,
        // because next is not checked against the array size.
        for (const auto& channel : *decoded) (*channels)[next++] = channel;
    }
    return channels;
}

// Unlike the other reads, this fills a schedule the caller owns and reports success; on any
// failure the schedule is left as it was.
bool ReadScheduleParameters(CModBusHelper& session, std::uint8_t slave,
                            CArchivingScheduleParameters& schedule, const CEvent* cancel) {
    CBusOperation op(session, cancel);
    if (!op) return false;
    const auto words = ReadBlock(op, slave, kScheduleBlock);
    const auto decoded = words ? DecodeSchedule(*words) : std::nullopt;
    if (!decoded) return false;
    schedule = *decoded;
    return true;
}

bool WriteScheduleParameters(CModBusHelper& session, std::uint8_t slave,
                             const CArchivingScheduleParameters& schedule, const CEvent* cancel) {
    CBusOperation op(session, cancel);
    return op && WriteBlock(op, slave, kScheduleBlock.first, EncodeSchedule(schedule));
}

}  // namespace trv
