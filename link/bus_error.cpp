#include "link/bus_error.h"

#include <array>

namespace trv {
namespace {

struct SEntry {
    std::uint32_t code;
    STextRef text;
};

constexpr STextRef kUnknown{"IDS_MODBUS_ERROR_UNKNOWN_ERROR", 268};

constexpr std::array kBusErrors{
    SEntry{0, {}},
    SEntry{1, {"IDS_MODBUS_ERROR_INVALID_FUNCTION", 225}},
    SEntry{2, {"IDS_MODBUS_ERROR_INVALID_DATA_ADDRESS", 226}},
    SEntry{3, {"IDS_MODBUS_ERROR_INVALID_DATA", 227}},
    SEntry{4, kUnknown},
    SEntry{7, {"IDS_MODBUS_ERROR_ACTION_IN_PROGRESS", 228}},
    SEntry{8, {"IDS_MODBUS_ERROR_BUSY", 229}},
    SEntry{9, {"IDS_MODBUS_ERROR_USB_CONNECTED", 230}},
    SEntry{16, {"IDS_MODBUS_ERROR_DIRECTORY_LIST_ERROR", 231}},
    SEntry{17, {"IDS_MODBUS_ERROR_NO_FILES", 232}},
    SEntry{18, {"IDS_MODBUS_ERROR_NO_MORE_FILES", 233}},
    SEntry{19, {"IDS_MODBUS_ERROR_FILE_READ_ERROR", 234}},
    SEntry{20, {"IDS_MODBUS_ERROR_FILE_OFFSET_ERROR", 235}},
    SEntry{21, {"IDS_MODBUS_ERROR_FILE_DELETE_ERROR", 236}},
    SEntry{22, {"IDS_MODBUS_ERROR_MEMORY_CARD_STATUS_READ_ERROR", 237}},
    SEntry{32, {"IDS_WRITE_ERROR", 247}},
    SEntry{33, {"IDS_READ_ERROR", 246}},
    SEntry{34, {"IDS_UNINITIALIZED", 245}},
    SEntry{35, {"IDS_ERROR_PORT_NOT_OPENED", 275}},
    SEntry{36, {"IDS_CHECKSUM_ERROR", 244}},
    SEntry{37, {"IDS_INVALID_ANSWER_SLAVE_ADDRESS", 243}},
    SEntry{38, {"IDS_INVALID_ANSWER_FUNCTION", 242}},
    SEntry{39, {"IDS_INVALID_ANSWER_DATA", 241}},
    SEntry{40, {"IDS_MODBUS_ERROR_TIMEOUT_ERROR", 267}},
    SEntry{41, {"IDS_MODBUS_ERROR_OPERATION_CANCELLED", 645}},
};

constexpr std::array kModemErrors{
    SEntry{1, {"IDS_MODEM_ERROR_TIMEOUT", 277}},
    SEntry{2, {"IDS_MODEM_ERROR_READ_ERROR", 278}},
    SEntry{3, {"IDS_MODEM_ERROR_WRITE_ERROR", 276}},
    SEntry{4, {"IDS_MODEM_ERROR_INVALID_ANSWER", 279}},
};

}  // namespace

STextRef BusErrorText(std::uint32_t code) {
    for (const SEntry& e : kBusErrors)
        if (e.code == code) return e.text;
    return kUnknown;
}

STextRef ModemErrorText(std::uint32_t code) {
    for (const SEntry& e : kModemErrors)
        if (e.code == code) return e.text;
    return {};
}

}  // namespace trv
