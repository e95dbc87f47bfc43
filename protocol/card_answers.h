#pragma once
// The memory-card answers of function 0x47: checking and decoding the data bytes that follow the
// sub-function and byte count, and the card's exception codes. Everything here comes from the
// device and is checked before use.

#include <cstdint>
#include <optional>
#include <span>

#include "link/modbus_master.h"
#include "protocol/card_requests.h"
#include "protocol/records/device_records.h"

namespace trv {

// What the Modbus client accepts as the answer of a sub-function: the card's own exception codes
// (directory info: 4 → 16, 6 → 17; directory entry: 4 → 16, 6 → 18; first and next chunk:
// 4 → 19, 5 → 20; delete: 4 → 21; status: 4 → 22; other codes follow the common rule) and the
// check of IsValidCardAnswer.
const SCardAnswerRules& CardAnswerRules(ECardFunction function);

// The sub-function's own check of an answer, given the request's data: a chunk must echo the
// request's offset and carry at most 246 bytes; a delete answers exactly one zero byte; the status
// exactly 17 bytes; an entry record needs at least 15 bytes and a name closed by a zero byte. An
// answer that fails it is malformed (bus error 39).
bool IsValidCardAnswer(ECardFunction function, std::span<const std::uint8_t> requestData,
                       std::span<const std::uint8_t> answer);

// An entry record: entry count, attributes, size (both high byte first), time stamp, name in
// code page 1251. A directory keeps its entry count and gets size 0, a file keeps its size and
// gets entry count 0. nullopt for a record shorter than 15 bytes or whose name is not closed.
std::optional<SFileInfo> DecodeEntryRecord(std::span<const std::uint8_t> answer);

// The file bytes of a chunk answer whose offset echo matches; nullopt otherwise.
std::optional<std::span<const std::uint8_t>> ChunkBytes(std::span<const std::uint8_t> answer,
                                                        std::uint32_t offset);

// The card status: state (bits 0-2 of byte 0), bit 7 of byte 0, and total size and free space
// as little-endian 64-bit values. nullopt unless the answer holds exactly 17 bytes.
std::optional<SCardStatus> DecodeCardStatus(std::span<const std::uint8_t> answer);

}  // namespace trv
