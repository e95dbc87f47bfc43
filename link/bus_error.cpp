/*
 * Maps bus and modem error codes to text references by a linear search of two constant tables. A
 * bus code absent from its table, including a number cast from outside the enumeration, falls back
 * to kUnknown, the reference DeviceFailure also carries. A modem code absent from its table gets
 * an empty reference, so ModemError::None and the session-only codes show no text.
 */
#include "link/bus_error.h"

#include <array>

namespace trv {
namespace {

// One template serves both tables, so each entry pairs a code of its own enumeration with its
// reference.
template <class Code>
struct SEntry {
    Code code;
    STextRef text;
};

// Shared by DeviceFailure and the fallback in BusErrorText, so both give the same text.
constexpr STextRef kUnknown{"IDS_MODBUS_ERROR_UNKNOWN_ERROR", 268};

// Order does not matter for lookup, but the first entry with a code wins, so a repeated code would
// hide its later entries. None carries an empty reference, the "no text" marker.
constexpr auto kBusErrors = std::to_array<SEntry<BusError>>({
    {BusError::None, {}},
    {BusError::IllegalFunction, {"IDS_MODBUS_ERROR_INVALID_FUNCTION", 225}},
    {BusError::IllegalDataAddress, {"IDS_MODBUS_ERROR_INVALID_DATA_ADDRESS", 226}},
    {BusError::IllegalDataValue, {"IDS_MODBUS_ERROR_INVALID_DATA", 227}},
    {BusError::DeviceFailure, kUnknown},
    {BusError::ActionInProgress, {"IDS_MODBUS_ERROR_ACTION_IN_PROGRESS", 228}},
    {BusError::Busy, {"IDS_MODBUS_ERROR_BUSY", 229}},
    {BusError::UsbConnected, {"IDS_MODBUS_ERROR_USB_CONNECTED", 230}},
    {BusError::DirectoryListError, {"IDS_MODBUS_ERROR_DIRECTORY_LIST_ERROR", 231}},
    {BusError::NoFiles, {"IDS_MODBUS_ERROR_NO_FILES", 232}},
    {BusError::NoMoreFiles, {"IDS_MODBUS_ERROR_NO_MORE_FILES", 233}},
    {BusError::FileReadError, {"IDS_MODBUS_ERROR_FILE_READ_ERROR", 234}},
    {BusError::FileOffsetError, {"IDS_MODBUS_ERROR_FILE_OFFSET_ERROR", 235}},
    {BusError::FileDeleteError, {"IDS_MODBUS_ERROR_FILE_DELETE_ERROR", 236}},
    {BusError::CardStatusReadError, {"IDS_MODBUS_ERROR_MEMORY_CARD_STATUS_READ_ERROR", 237}},
    {BusError::WriteError, {"IDS_WRITE_ERROR", 247}},
    {BusError::ReadError, {"IDS_READ_ERROR", 246}},
    {BusError::Uninitialized, {"IDS_UNINITIALIZED", 245}},
    {BusError::PortNotOpened, {"IDS_ERROR_PORT_NOT_OPENED", 275}},
    {BusError::ChecksumError, {"IDS_CHECKSUM_ERROR", 244}},
    {BusError::InvalidAnswerSlaveAddress, {"IDS_INVALID_ANSWER_SLAVE_ADDRESS", 243}},
    {BusError::InvalidAnswerFunction, {"IDS_INVALID_ANSWER_FUNCTION", 242}},
    {BusError::InvalidAnswerData, {"IDS_INVALID_ANSWER_DATA", 241}},
    {BusError::Timeout, {"IDS_MODBUS_ERROR_TIMEOUT_ERROR", 267}},
    {BusError::Cancelled, {"IDS_MODBUS_ERROR_OPERATION_CANCELLED", 645}},
    {BusError::CardPathTooLong, {"IDS_CARD_PATH_TOO_LONG", 3193}},
});

// Only Timeout, ReadError, WriteError and InvalidAnswer are listed; every other code reaches the
// empty return below.
constexpr auto kModemErrors = std::to_array<SEntry<ModemError>>({
    {ModemError::Timeout, {"IDS_MODEM_ERROR_TIMEOUT", 277}},
    {ModemError::ReadError, {"IDS_MODEM_ERROR_READ_ERROR", 278}},
    {ModemError::WriteError, {"IDS_MODEM_ERROR_WRITE_ERROR", 276}},
    {ModemError::InvalidAnswer, {"IDS_MODEM_ERROR_INVALID_ANSWER", 279}},
});

}  // namespace

STextRef BusErrorText(BusError code) {
    for (const auto& e : kBusErrors)
        if (e.code == code) return e.text;
    return kUnknown;
}

STextRef ModemErrorText(ModemError code) {
    for (const auto& e : kModemErrors)
        if (e.code == code) return e.text;
    // An empty key with id 0.
    return {};
}

}  // namespace trv
