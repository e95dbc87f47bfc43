/*
 * Holds the channel table's editing rules. It decides which columns apply to a protocol, which
 * lists each choice column offers, and how a cell shows as text. It also turns typed text into
 * clamped field values, derives a VESK hash from a name, and copies rows to and from tab-separated
 * lines. Committing an address depends on the protocol and the address length, so pasting commits
 * lists first and the address last. ChannelChoices is the one source for list entries: it decides
 * which columns count as lists and how a pasted text is matched back to a value.
 */
#include "editing/channel_rules.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>

#include "protocol/channel_name_rule.h"
#include "settings/localization.h"

namespace trv {
namespace {

using C = EChannelColumn;
namespace p = channel_protocol;

bool IsModbus(std::int32_t protocol) { return protocol == p::kModbusRtu || protocol == p::kModbusAscii; }

// 4, 9 and 12 are the FLOAT_32 entries of kDataTypes.
bool IsFloat(std::int32_t dataType) { return dataType == 4 || dataType == 9 || dataType == 12; }

constexpr SChannelChoice kProtocols[] = {
    {p::kModbusRtu, "IDS_MODBUS_RTU"},        {p::kModbusAscii, "IDS_MODBUS_ASCII"},
    {p::kVesk, "IDS_VESK"},                   {3, "IDS_FIRST_INTRN_CH"},
    {4, "IDS_SECOND_INTRN_CH"},               {5, "IDS_THIRD_INTRN_CH"},
    {6, "IDS_FOURTH_INTRN_CH"},
};
constexpr SChannelChoice kDataTypes[] = {
    {0, "IDS_INT_16_LE"},  {1, "IDS_WORD_16_LE"},  {2, "IDS_LONG_INT_32_LE"},    {3, "IDS_DWORD_32_LE"},
    {4, "IDS_FLOAT_32_LE"}, {5, "IDS_INT_16_BE"},  {6, "IDS_WORD_16_BE"},        {7, "IDS_LONG_INT_32_BE"},
    {8, "IDS_DWORD_32_BE"}, {9, "IDS_FLOAT_32_BE"}, {10, "IDS_LONG_INT_32_MIXED"}, {11, "IDS_DWORD_32_MIXED"},
    {12, "IDS_FLOAT_32_MIXED"},
};
constexpr SChannelChoice kOnOff[] = {{0, "IDS_OFF"}, {1, "IDS_ON"}};
// The function entries are the function numbers themselves.
constexpr SChannelChoice kFunctions[] = {{0, nullptr}, {1, nullptr}};
constexpr SChannelChoice kAddressLengths[] = {{0, "IDS_8_BIT"}, {1, "IDS_11_BIT"}};

// The channel's value of a list column.
template <class Channel>
auto& ChoiceField(Channel& channel, EChannelColumn column) {
    // The default branch returns address_length for any column not named here. Callers must
    // therefore pass a choice column, and CommitChannelChoice checks that first. auto& needs every
    // branch to name a member of the same type.
    switch (column) {
        case C::Protocol: return channel.protocol;
        case C::DataType: return channel.datatype;
        case C::ArchiveOnFailure: return channel.crash;
        case C::Function: return channel.function;
        default: return channel.address_length;
    }
}

// A value missing from the list shows as its decimal number, for example a protocol of 9 shows as
// "9".
std::string ChoiceTextOf(const CChanelData& channel, EChannelColumn column) {
    const std::int32_t value = ChoiceField(channel, column);
    for (const SChannelChoice& choice : ChannelChoices(column)) {
        if (choice.value == value) return ChannelChoiceText(choice, column);
    }
    return std::to_string(value);
}

// An integer as a user types it: an optional sign and digits, leading and trailing blanks
// ignored; anything else, or nothing, reads as 0. Too large a number reads as the largest.
std::int64_t IntegerOf(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    // A leading '+' is skipped because from_chars does not accept it. Text after the digits is
    // ignored because only the error is checked, so "12abc" reads as 12. With a leading minus, an
    // overflow gives INT64_MIN, otherwise INT64_MAX.
    std::int64_t value = 0;
    const char* begin = text.data();
    if (!text.empty() && text.front() == '+') ++begin;
    const auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) return *begin == '-' ? INT64_MIN : INT64_MAX;
    return error == std::errc() ? value : 0;
}

std::string HexText(std::int32_t value) {
    char text[8];
    // Only the low 16 bits are shown: 0x1A2 gives "0x01A2" and -1 gives "0xFFFF". Six characters
    // and the terminator fit in 8.
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(value) & 0xFFFFu);
    return text;
}

bool IsHexDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// "0x" and 4 hexadecimal digits as their value; anything else 0.
std::int32_t HexFieldValue(std::string_view text) {
    // The prefix must be a lowercase "0x", so "0X12AB" gives 0. from_chars then accepts hex digits
    // of either case.
    if (text.size() != 6 || text.substr(0, 2) != "0x" || !IsHexDigits(text.substr(2))) return 0;
    std::int32_t value = 0;
    std::from_chars(text.data() + 2, text.data() + 6, value, 16);
    return value;
}

// The code of a name character, or nothing.
std::optional<std::uint8_t> NameCode(char c) {
    // Digits map to 0–9 and letters to 10–35 regardless of case. '-', '_' and '/' map to 36, 37
    // and 38.
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    if (c >= 'A' && c <= 'Z') return static_cast<std::uint8_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'z') return static_cast<std::uint8_t>(c - 'a' + 10);
    if (c == '-') return 36;
    if (c == '_') return 37;
    if (c == '/') return 38;
    return std::nullopt;
}

// The byte VeskNameBytes stores for a space and for each unused position.
constexpr std::uint8_t kSpaceByte = 78;

bool NameIsAscii(const std::string& name) {
    return std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

// Address, time-out and data type apply to Modbus and VESK. Function, register and chain apply
// only to Modbus. Address length, hash and index apply only to VESK. The threshold applies only
// when crash is 1.
bool ChannelColumnApplies(const CChanelData& channel, EChannelColumn column) {
    const bool modbus = IsModbus(channel.protocol);
    const bool vesk = channel.protocol == p::kVesk;
    switch (column) {
        case C::Address:
        case C::Timeout:
        case C::DataType: return modbus || vesk;
        case C::Function:
        case C::RegisterAddress:
        case C::Chain: return modbus;
        case C::AddressLength:
        case C::Hash:
        case C::Index: return vesk;
        case C::Threshold: return channel.crash == 1;
        default: return true;
    }
}

std::vector<SChannelChoice> ProtocolChoices(ENetworkMode mode) {
    using M = ENetworkMode;
    // Master offers both families, Spy and Slave only Modbus, and SlaveExt only VESK. The internal
    // inputs 3–6 are always offered, and other modes get only those.
    const bool modbusMode = mode == M::Master || mode == M::Spy || mode == M::Slave;
    const bool veskMode = mode == M::Master || mode == M::SlaveExt;
    std::vector<SChannelChoice> offered;
    for (const SChannelChoice& choice : kProtocols) {
        if ((IsModbus(choice.value) && !modbusMode) || (choice.value == p::kVesk && !veskMode)) continue;
        offered.push_back(choice);
    }
    return offered;
}

std::vector<SChannelChoice> ChannelChoices(EChannelColumn column) {
    // Copies the static table into a new vector on every call. IsChoiceColumn uses it only to test
    // for emptiness.
    const auto list = [](const auto& entries) { return std::vector<SChannelChoice>(std::begin(entries), std::end(entries)); };
    switch (column) {
        case C::Protocol: return list(kProtocols);
        case C::DataType: return list(kDataTypes);
        case C::ArchiveOnFailure: return list(kOnOff);
        case C::Function: return list(kFunctions);
        case C::AddressLength: return list(kAddressLengths);
        default: return {};
    }
}

std::string ChannelChoiceText(const SChannelChoice& choice, EChannelColumn column) {
    // The key is not used here: value 0 shows as "3" and any other value as "4".
    if (column == C::Function) return choice.value == 0 ? "3" : "4";
    return Tr(choice.key);
}

std::int32_t ChannelChoiceValue(const CChanelData& channel, EChannelColumn column) {
    return ChoiceField(channel, column);
}

// Exactly the columns ChannelChoices lists: Protocol, DataType, ArchiveOnFailure, Function and
// AddressLength.
bool IsChoiceColumn(EChannelColumn column) { return !ChannelChoices(column).empty(); }

bool IsCheckColumn(EChannelColumn column) { return column == C::Number || column == C::Archiving; }

std::string ChannelCellText(const CChanelData& channel, int row, EChannelColumn column) {
    char text[64];
    switch (column) {
        // Rows are shown 1-based in two digits: row 0 becomes "01".
        case C::Number: std::snprintf(text, sizeof text, "%02d", row + 1); return text;
        case C::Archiving: return {};
        // A name with any byte of 0x80 or above is shown as the row's default name; the stored
        // name is not changed.
        case C::Name: return NameIsAscii(channel.name) ? channel.name : DefaultChannel(row).name;
        case C::Address: return std::to_string(channel.net_address);
        case C::Timeout: return std::to_string(channel.delay);
        case C::Decimals: return std::to_string(channel.format_float_digits);
        // "%f" always gives six decimals, so 1.5 shows as "1.500000".
        case C::Threshold: std::snprintf(text, sizeof text, "%f", static_cast<double>(channel.bound)); return text;
        case C::RegisterAddress: return HexText(channel.register_address);
        case C::Chain: return std::to_string(channel.chain);
        case C::Hash: return HexText(channel.hash);
        case C::Index: return channel.index == kNoIndex ? "-1" : std::to_string(channel.index);
        default: return ChoiceTextOf(channel, column);
    }
}

void CommitChannelText(CChanelData& channel, EChannelColumn column, std::string_view text) {
    switch (column) {
        // substr counts bytes, so a multi-byte character at the limit can be cut in two.
        case C::Name: channel.name = std::string(text.substr(0, kChannelNameMaxLength)); break;
        // The address is clamped against the channel's current protocol and address length, so
        // those must be committed first.
        case C::Address: channel.net_address = CommitAddress(IntegerOf(text), channel.protocol, channel.address_length); break;
        case C::Timeout: channel.delay = CommitTimeout(IntegerOf(text)); break;
        case C::Decimals: channel.format_float_digits = CommitDecimals(IntegerOf(text), channel.datatype); break;
        case C::Threshold: channel.bound = CommitThreshold(text); break;
        case C::RegisterAddress: channel.register_address = CommitRegisterAddress(text); break;
        case C::Chain: channel.chain = CommitChain(IntegerOf(text)); break;
        case C::Hash:
            channel.hash = CommitHash(text);
            // Clears parameterNameKnown whenever a hash is typed.
            channel.parameterNameKnown = 0;
            break;
        case C::Index: channel.index = CommitIndex(IntegerOf(text)); break;
        default: break;
    }
}

void CommitChannelChoice(CChanelData& channel, EChannelColumn column, std::int32_t value) {
    if (!IsChoiceColumn(column)) return;
    std::int32_t& field = ChoiceField(channel, column);
    // Choosing a different protocol resets the data type to kNewProtocolDataType. Choosing the
    // same protocol again keeps it.
    if (column == C::Protocol && field != value) channel.datatype = kNewProtocolDataType;
    field = value;
}

std::int32_t CommitAddress(std::int64_t value, std::int32_t protocol, std::int32_t addressLength) {
    // Modbus allows 1–247, so 300 becomes 247 and 0 becomes 1. VESK allows 0–254, or 0–2039 with
    // address length 1. Every other protocol allows 0–65535.
    if (IsModbus(protocol)) return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, 1, 247));
    if (protocol == p::kVesk) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, 0, addressLength == 1 ? 2039 : 254));
    }
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, 0, 0xFFFF));
}

std::int32_t CommitTimeout(std::int64_t value) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, 10, 65535)); }

std::int16_t CommitDecimals(std::int64_t value, std::int32_t dataType) {
    // Float types allow 0–5 and others −5–5, so −3 becomes 0 for a float and stays −3 otherwise.
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(value, IsFloat(dataType) ? 0 : -5, 5));
}

float CommitThreshold(std::string_view text) {
    float value = 0.0f;
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || !(value > 0.0f)) return 0.0f;  // negative, NaN or unreadable
    return value;
}

std::int32_t CommitRegisterAddress(std::string_view text) { return HexFieldValue(text); }

// Values outside 0–32 are not clamped; they all become 32, so −1 and 40 both give 32.
std::int32_t CommitChain(std::int64_t value) { return value < 0 || value > 32 ? 32 : static_cast<std::int32_t>(value); }

std::int32_t CommitIndex(std::int64_t value) {
    // Read as an unsigned 16-bit number would be: a negative number is beyond its range.
    if (value < 0 || value >= kNoIndex) return kNoIndex;
    // Values from 32768 up to just below kNoIndex are held at 32767.
    return static_cast<std::int32_t>(std::min<std::int64_t>(value, 32767));
}

std::uint16_t CommitHash(std::string_view text) {
    // Text that looks like hex goes to HexFieldValue, so only exactly "0x" and four hex digits
    // give a nonzero value. Any other text is read as a VESK name, and a name that fails gives 0.
    if ((text.size() > 2 && text.substr(0, 2) == "0x") || (text.size() > 1 && text[1] == 'X')) {
        return static_cast<std::uint16_t>(HexFieldValue(text));
    }
    const auto bytes = VeskNameBytes(text);
    return bytes ? VeskHash(*bytes) : 0;
}

// At most four positions. Each character code is doubled, and a '.' adds one to the previous byte,
// so it cannot come first or follow another dot. Spaces may only come at the end. Unused positions
// are filled with kSpaceByte. For example, "A1." gives 20, 3, 78, 78.
std::optional<std::array<std::uint8_t, 4>> VeskNameBytes(std::string_view name) {
    if (name.empty()) return std::nullopt;
    std::array<std::uint8_t, 4> bytes{};
    std::size_t used = 0;
    bool afterDot = false;
    bool spaces = false;
    for (const char c : name) {
        if (c == ' ') {
            spaces = true;
            if (used == bytes.size()) return std::nullopt;
            bytes[used++] = kSpaceByte;
            continue;
        }
        if (spaces) return std::nullopt;
        if (c == '.') {
            if (used == 0 || afterDot) return std::nullopt;
            ++bytes[used - 1];
            afterDot = true;
            continue;
        }
        const auto code = NameCode(c);
        if (!code || used == bytes.size()) return std::nullopt;
        bytes[used++] = static_cast<std::uint8_t>(*code * 2);
        afterDot = false;
    }
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(used), bytes.end(), kSpaceByte);
    return bytes;
}

std::uint16_t VeskHash(const std::array<std::uint8_t, 4>& bytes) {
    std::uint16_t h = 0;
    for (const std::uint8_t byte : bytes) {
        // Each byte's low seven bits go in from the highest down; bit 7 is never used. When a bit
        // differs from the register's top bit, the shifted register is XORed with 0x8F57.
        for (int bit = 6; bit >= 0; --bit) {
            const bool differs = ((byte >> bit) & 1u) != ((h >> 15) & 1u);
            h = static_cast<std::uint16_t>(h << 1);
            if (differs) h ^= 0x8F57;
        }
    }
    return h;
}

void ApplyDeviceMode(CChanelData& channel, ENetworkMode mode) {
    // SlaveExt turns Modbus and VESK channels into VESK, and Spy turns VESK into Modbus RTU,
    // matching what ProtocolChoices offers. Internal inputs and all other modes are left alone.
    if (mode == ENetworkMode::SlaveExt && (IsModbus(channel.protocol) || channel.protocol == p::kVesk)) {
        channel.protocol = p::kVesk;
    } else if (mode == ENetworkMode::Spy && channel.protocol == p::kVesk) {
        channel.protocol = p::kModbusRtu;
    }
}

CChanelData DefaultChannel(int row) {
    CChanelData channel;
    // Everything but the name keeps the value CChanelData gets on construction; the name comes
    // from the localized pattern and the row.
    channel.name = ChannelReplacementName(Tr("IDS_CHANEL_NAME_PATTERN"), static_cast<std::uint16_t>(row));
    return channel;
}

std::optional<bool> ChannelMark(const CChanelData& row, const CChanelData& copy, bool copyValid) {
    // true when the row differs from the copy. When they are equal, false if the copy is valid and
    // nullopt if it is not.
    if (!(row == copy)) return true;
    if (copyValid) return false;
    return std::nullopt;
}

std::string ChannelRowLine(const CChanelData& channel, int row) {
    // ChannelFromLine reads field k as column k, so the two flags take the places before C::Name
    // and the line has one field per column.
    std::string line = channel.in_use != 0 ? "1" : "0";
    line += channel.archiving_state == 1 ? "\t1" : "\t0";
    for (int column = static_cast<int>(C::Name); column < kChannelColumnCount; ++column) {
        line += '\t';
        line += ChannelCellText(channel, row, static_cast<EChannelColumn>(column));
    }
    return line;
}

bool ChannelFromLine(CChanelData& channel, std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    std::vector<std::string_view> fields;
    // Empty fields are kept, so n tabs always give n + 1 fields.
    for (std::size_t start = 0;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    if (fields.size() != kChannelColumnCount) return false;
    // Starting from the row's own channel means that a field the line cannot set keeps its value.
    CChanelData pasted = channel;
    pasted.in_use = IntegerOf(fields[0]) != 0 ? 1 : 0;
    pasted.archiving_state = IntegerOf(fields[1]) != 0 ? 1 : 0;
    // Lists first (a protocol resets the data type), then the texts, the address last: its rule
    // depends on the protocol and the address length.
    for (int column = static_cast<int>(C::Protocol); column < kChannelColumnCount; ++column) {
        const auto c = static_cast<EChannelColumn>(column);
        if (!IsChoiceColumn(c)) continue;
        const std::string_view field = fields[static_cast<std::size_t>(column)];
        for (const SChannelChoice& choice : ChannelChoices(c)) {
            // A list value is matched by its displayed text in the current language. Text matching
            // no entry leaves the field as it was.
            if (ChannelChoiceText(choice, c) == field) CommitChannelChoice(pasted, c, choice.value);
        }
    }
    // The loop starts at C::Timeout, so the name and the address are not committed here; the
    // address is committed below.
    for (int column = static_cast<int>(C::Timeout); column < kChannelColumnCount; ++column) {
        const auto c = static_cast<EChannelColumn>(column);
        if (!IsChoiceColumn(c)) CommitChannelText(pasted, c, fields[static_cast<std::size_t>(column)]);
    }
    CommitChannelText(pasted, C::Address, fields[static_cast<std::size_t>(C::Address)]);
    pasted.name = channel.name;  // a paste keeps the row's name, as the table's own paste does
    channel = pasted;
    return true;
}

}  // namespace trv
