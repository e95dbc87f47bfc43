#pragma once
// The rules of the archive channel table: which columns apply to a channel, what a cell shows, how
// an edited value is corrected when it is committed, what a device mode change does to the
// protocols, and when a row is marked as differing from its device copy.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/records/device_records.h"
#include "protocol/records/table_records.h"

namespace trv {

enum class EChannelColumn {
    Number,            // channel number and the in-use check mark
    Archiving,         // archiving check mark
    Name,
    Protocol,          // list
    Address,
    Timeout,
    DataType,          // list
    Decimals,
    ArchiveOnFailure,  // list off / on
    Threshold,
    Function,          // list "3" / "4"
    RegisterAddress,   // masked "0x" + 4 hexadecimal digits
    Chain,
    AddressLength,     // list 8 / 11 bit
    Hash,
    Index,
};
inline constexpr int kChannelColumnCount = 16;

namespace channel_protocol {
inline constexpr std::int32_t kModbusRtu = 0;
inline constexpr std::int32_t kModbusAscii = 1;
inline constexpr std::int32_t kVesk = 2;
inline constexpr std::int32_t kFirstCurrentInput = 3;
inline constexpr std::int32_t kLastCurrentInput = 6;
}  // namespace channel_protocol

// The data type a new protocol starts with: FLOAT32 (Big-endian).
inline constexpr std::int32_t kNewProtocolDataType = 9;
inline constexpr int kChannelNameMaxLength = 31;

// Whether the column's cell applies to the channel (a cell that does not is grey and cannot be
// edited): names, protocol, decimals and archive on failure always; the address, time-out and data
// type for Modbus and VESK; function, register address and chain for Modbus; address length, hash
// and index for VESK; the threshold while archive on failure is on. The number and archiving
// columns always apply.
bool ChannelColumnApplies(const CChanelData& channel, EChannelColumn column);

// The list columns' entries: (value, text key).
struct SChannelChoice {
    std::int32_t value;
    const char* key;
};
// The protocols offered in a device mode: Modbus in Master, Spy and Slave, VESK in Master and
// Slave Ext, the current inputs in every mode.
std::vector<SChannelChoice> ProtocolChoices(ENetworkMode mode);
// The entries of the other list columns (data type, archive on failure, function, address length).
std::vector<SChannelChoice> ChannelChoices(EChannelColumn column);
// The text of a list entry in the current language (the function entries are "3" and "4").
std::string ChannelChoiceText(const SChannelChoice& choice, EChannelColumn column);
// The channel's value of a list column.
std::int32_t ChannelChoiceValue(const CChanelData& channel, EChannelColumn column);
// Whether the column is edited by choosing from a list.
bool IsChoiceColumn(EChannelColumn column);
// Whether the column is a check mark (number and archiving).
bool IsCheckColumn(EChannelColumn column);

// What the cell shows, in the current language: the number "%02d" (1-based), a name holding a
// character outside ASCII as the default name, list entries by their texts, the threshold with
// "%f", the register address and hash as "0x" + 4 upper-case hexadecimal digits, index 65535 as
// "-1". The check columns other than the number show nothing.
std::string ChannelCellText(const CChanelData& channel, int row, EChannelColumn column);

// A text column's edited text into the channel, corrected by the column's rule. Nothing for the
// list and check columns.
void CommitChannelText(CChanelData& channel, EChannelColumn column, std::string_view text);
// A list column's chosen value into the channel; a new protocol also sets the data type to
// FLOAT32 (Big-endian).
void CommitChannelChoice(CChanelData& channel, EChannelColumn column, std::int32_t value);

// The commit rules one by one (the text forms are the ones the table's editors give).
std::int32_t CommitAddress(std::int64_t value, std::int32_t protocol, std::int32_t addressLength);
std::int32_t CommitTimeout(std::int64_t value);
std::int16_t CommitDecimals(std::int64_t value, std::int32_t dataType);
float CommitThreshold(std::string_view text);
std::int32_t CommitRegisterAddress(std::string_view text);
std::int32_t CommitChain(std::int64_t value);
std::int32_t CommitIndex(std::int64_t value);
std::uint16_t CommitHash(std::string_view text);

// A VESK parameter name as its 4 name bytes: each character's code (digits 0-9, letters 10-35,
// "-" 36, "_" 37, "/" 38) doubled, "." adding 1 to the byte before it, spaces (only at the end)
// and the bytes left over 78. Nothing for an empty name, another character, a fifth coded
// character, a space that would need a fifth byte, or a misplaced ".".
std::optional<std::array<std::uint8_t, 4>> VeskNameBytes(std::string_view name);
// The 16-bit hash of the name bytes (7 bits of each, highest first, polynomial 0x8F57).
std::uint16_t VeskHash(const std::array<std::uint8_t, 4>& bytes);

// The device mode's effect on a channel: Slave Ext turns Modbus and VESK into VESK, Spy turns
// VESK into Modbus RTU; Master and Slave keep the protocol.
void ApplyDeviceMode(CChanelData& channel, ENetworkMode mode);

// The default channel of row 0-63: the stored defaults with the default name.
CChanelData DefaultChannel(int row);

// A row's mark against its device copy: marked when they differ, unmarked when they are equal and
// the copy is valid; nothing (the mark stays) when they are equal and the copy was never read.
std::optional<bool> ChannelMark(const CChanelData& row, const CChanelData& copy, bool copyValid);

// A row as one line of tab-separated cell texts (every column but the number, as shown), for the
// system clipboard and spreadsheets; and such a line into a row, through the commit rules of each
// column (list columns by their texts or values). False, and the row unchanged, for a line that
// does not hold one field per column.
std::string ChannelRowLine(const CChanelData& channel, int row);
bool ChannelFromLine(CChanelData& channel, std::string_view line);

}  // namespace trv
