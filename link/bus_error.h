#pragma once
// The link's error vocabulary: bus error codes (what went wrong on the Modbus link) and modem
// error codes (what went wrong with an AT command), each with the key of its text and the number
// of its built-in text. The texts themselves are looked up by the caller in the localization
// table (this layer does not depend on it).

#include <cstdint>
#include <string_view>

namespace trv {

enum class BusError : std::uint32_t {
    None = 0,
    IllegalFunction = 1,       // Modbus exceptions, as the device answered them
    IllegalDataAddress = 2,
    IllegalDataValue = 3,
    DeviceFailure = 4,
    ActionInProgress = 7,
    Busy = 8,
    UsbConnected = 9,
    DirectoryListError = 16,   // memory-card exceptions, mapped per card sub-function
    NoFiles = 17,
    NoMoreFiles = 18,
    FileReadError = 19,
    FileOffsetError = 20,
    FileDeleteError = 21,
    CardStatusReadError = 22,
    WriteError = 32,           // the request could not be written (or framed) completely
    ReadError = 33,            // the answer could not be read, or fewer than 5 bytes came
    Uninitialized = 34,        // no port selected yet
    PortNotOpened = 35,
    ChecksumError = 36,
    InvalidAnswerSlaveAddress = 37,
    InvalidAnswerFunction = 38,
    InvalidAnswerData = 39,    // malformed answer: length, byte count, echo, unknown exception
    Timeout = 40,              // no answer at all
    Cancelled = 41,            // the transfer was aborted
    CardPathTooLong = 42,      // a card path no request can carry (too long): nothing was sent
};

enum class ModemError : std::uint32_t {
    None = 0,
    Timeout = 1,         // no answer from the modem
    ReadError = 2,
    WriteError = 3,
    InvalidAnswer = 4,
    NoModemClient = 5,   // set by the session, never by the modem client
    PortNotOpened = 6,
    Cancelled = 7,
};

// A text reference: the localization key and the built-in text's number. An empty key means
// "no text" (no error, or a code that has no text of its own).
struct STextRef {
    std::string_view key;
    unsigned id = 0;
};

// Any code, also one outside the enumeration (a number from a notification, cast): unknown codes
// get the device-failure text.
STextRef BusErrorText(BusError code);

// Codes 1 to 4 have texts; 0, 5 to 7 and unknown codes have none.
STextRef ModemErrorText(ModemError code);

constexpr std::uint32_t ToCode(BusError e) { return static_cast<std::uint32_t>(e); }
constexpr std::uint32_t ToCode(ModemError e) { return static_cast<std::uint32_t>(e); }

}  // namespace trv
