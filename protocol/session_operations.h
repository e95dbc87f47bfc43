#pragma once
// The device operations of the register map, the memory card and the service blocks. Each runs
// as one operation of the given device session (see link/bus_operation.h): it takes the slave
// address after the session and the cancel event (may be null) last. No session reports 34 and
// fails; a set cancel event fails at once, unreported; the outcome is reported when the operation
// ends and session.LastBusError() tells the calling thread why it failed. Records come back owned
// by the caller; null (or false, or empty) means failure.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "link/modbus_helper.h"
#include "platform/event.h"
#include "protocol/card_file_copy.h"
#include "protocol/records/device_records.h"

namespace trv {

// --- parameter register blocks ---

std::unique_ptr<SNetParameters> ReadNetParameters(CModBusHelper& session, std::uint8_t slave,
                                                  const CEvent* cancel);
bool WriteNetParameters(CModBusHelper& session, std::uint8_t slave, const SNetParameters& record,
                        const CEvent* cancel);

// The numeric block, then the slave ID, and the four texts on firmware above 1.44. The record is
// returned also when the slave ID or the texts could not be read; session.LastOperationFailed()
// then says so and the caller drops it.
std::unique_ptr<SGlobalArchiveParameters> ReadGlobalArchiveParameters(CModBusHelper& session,
                                                                      std::uint8_t slave,
                                                                      const CEvent* cancel);
// The numeric block, then (firmware above 1.44) the texts; the result is that of the last write.
bool WriteGlobalArchiveParameters(CModBusHelper& session, std::uint8_t slave,
                                  const SGlobalArchiveParameters& record, const CEvent* cancel);

std::unique_ptr<STrvDateTime> ReadDateTime(CModBusHelper& session, std::uint8_t slave,
                                           const CEvent* cancel);
bool WriteDateTime(CModBusHelper& session, std::uint8_t slave, const STrvDateTime& record,
                   const CEvent* cancel);

// Channel 0-63 (null for another number, without an exchange). A name holding a character of the
// upper half of code page 1251 is replaced by the channel name pattern and the channel number
// + 1, and the device gets the new name in the same operation unless it holds it already.
std::unique_ptr<SIndividualArchiveParameters> ReadIndividualArchiveParameters(
    CModBusHelper& session, std::uint8_t slave, std::uint16_t channel, const CEvent* cancel);
// The channel of the record's channel number; a number of 64 or more fails without an exchange
// (a record never read carries 0xFFFF, whose block address would land on another block).
bool WriteIndividualArchiveParameters(CModBusHelper& session, std::uint8_t slave,
                                      const SIndividualArchiveParameters& record,
                                      const CEvent* cancel);
// Channels 0 to 63 in order, until the first failure; the slots not read are default records
// with channel number 0xFFFF. Null only without a session.
std::unique_ptr<std::array<SIndividualArchiveParameters, kChannelCount>>
ReadAllIndividualArchiveParameters(CModBusHelper& session, std::uint8_t slave,
                                   const CEvent* cancel);
// In array order, until the first failure; true when all were written.
bool WriteAllIndividualArchiveParameters(
    CModBusHelper& session, std::uint8_t slave,
    const std::array<SIndividualArchiveParameters, kChannelCount>& records, const CEvent* cancel);

std::unique_ptr<std::array<SCurrentChannelArchiveParameters, kCurrentInputCount>>
ReadCurrentChannelParameters(CModBusHelper& session, std::uint8_t slave, const CEvent* cancel);
bool WriteCurrentChannelParameters(
    CModBusHelper& session, std::uint8_t slave,
    const std::array<SCurrentChannelArchiveParameters, kCurrentInputCount>& inputs,
    const CEvent* cancel);

// The live values of the 64 channels, read in two parts; the channels of a part that failed (and
// of every part after it) have state -2. Null only without a session or when cancelled.
std::unique_ptr<std::array<SChannelOperationalParameters, kChannelCount>>
ReadChannelOperationalParameters(CModBusHelper& session, std::uint8_t slave, const CEvent* cancel);

// Fills the caller's record; false leaves it as it was.
bool ReadScheduleParameters(CModBusHelper& session, std::uint8_t slave,
                            CArchivingScheduleParameters& schedule, const CEvent* cancel);
bool WriteScheduleParameters(CModBusHelper& session, std::uint8_t slave,
                             const CArchivingScheduleParameters& schedule, const CEvent* cancel);

// --- service operations ---

// The identification text ("TRV-340 V1.45 ..."), converted from code page 1251.
std::optional<std::string> GetSlaveId(CModBusHelper& session, std::uint8_t slave,
                                      const CEvent* cancel);
std::unique_ptr<STrvState> ReadTrvState(CModBusHelper& session, std::uint8_t slave,
                                        const CEvent* cancel);
// Makes the device adjust its current inputs (the read time-out is lengthened by 1500 ms for it).
std::unique_ptr<SAdjustmentResult> AdjustCurrentChannels(CModBusHelper& session, std::uint8_t slave,
                                                         const CEvent* cancel);
// The 16 key bytes; any other length fails without an exchange.
bool WriteDigitalSignatureKey(CModBusHelper& session, std::uint8_t slave,
                              std::span<const std::uint8_t> key, const CEvent* cancel);

// --- memory card (paths are card paths with "\" separators) ---

// Directory information for a path with its mask, and entry n (from 1) of that directory. True
// when an entry came and was decoded into the record; busy answers are repeated. extendTimeout
// lengthens the read time-out by 250 ms for the operation (the card is read before the answer).
bool GetDirectoryInfo(CModBusHelper& session, std::uint8_t slave, std::string_view maskedPath,
                      SFileInfo& info, bool extendTimeout, const CEvent* cancel);
bool GetDirectoryItemInfo(CModBusHelper& session, std::uint8_t slave, std::uint16_t n,
                          SFileInfo& info, bool extendTimeout, const CEvent* cancel);
// The entries of a directory given with its mask ("\*.*", "\ARCH\*.*"): its own "." left out,
// ".." kept; names that must not become part of a local path are left out and, when
// rejectedNames is given, added to it. holdLock keeps the session for the whole listing.
// Possibly empty; the device's "no more files" (18) normally ends it.
std::vector<SFileInfo> GetDirectoryListing(CModBusHelper& session, std::uint8_t slave,
                                           std::string_view maskedPath, bool holdLock,
                                           const CEvent* cancel,
                                           std::vector<std::string>* rejectedNames = nullptr);
// One chunk of at most 246 bytes: the first names the file and the offset, the next continues the
// file last opened at an offset. False only when the operation could not start; the chunk's size
// (0 when nothing came) and session.LastOperationFailed() say the rest. extendTimeout: 1000 ms
// more.
bool ReadFileFirst(CModBusHelper& session, std::uint8_t slave, std::string_view path,
                   std::uint32_t offset, SReadBuffer& buffer, bool extendTimeout,
                   const CEvent* cancel);
bool ReadFileNext(CModBusHelper& session, std::uint8_t slave, std::uint32_t offset,
                  SReadBuffer& buffer, bool extendTimeout, const CEvent* cancel);
// Copies the card file at path from offset on into the local descriptor, which stands at that
// offset (see card_file_copy.h). info is the file's entry; when null it is asked for. holdLock
// keeps the session for the whole file; without it every chunk is an operation of its own, so
// other requests get the bus between chunks. fileDone and totalDone grow by the bytes written.
SCardCopyResult ReadFile(CModBusHelper& session, std::uint8_t slave, std::string_view path,
                         std::uint32_t offset, int localFd, std::uint64_t& fileDone,
                         std::uint64_t& totalDone, bool holdLock, const SFileInfo* info,
                         const CEvent* cancel, const CardChunkNotify& onChunk = {});
// One delete request: a file, or an empty directory (a trailing "\" is removed).
bool CardDelete(CModBusHelper& session, std::uint8_t slave, std::string_view path,
                const CEvent* cancel);
// Deletes a file, or a directory with everything in it (deepest first; the first failure ends
// it and leaves the rest). holdLock keeps the session for the whole deletion.
bool DeleteItem(CModBusHelper& session, std::uint8_t slave, std::string_view path, bool isDirectory,
                bool holdLock, const CEvent* cancel);
std::unique_ptr<SCardStatus> GetCardStatus(CModBusHelper& session, std::uint8_t slave,
                                           const CEvent* cancel);

}  // namespace trv
