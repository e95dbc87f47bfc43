#pragma once
// The device's answer to one request frame: functions 0x03 (read holding registers), 0x10 (write
// multiple registers), 0x11 (report slave ID) and 0x47 (memory card); any other function is
// answered with exception 1.

#include <cstdint>
#include <span>
#include <string>

#include "sim/bytes.h"
#include "sim/card_service.h"
#include "sim/modbus_exception.h"
#include "sim/register_service.h"

namespace trv::sim {

constexpr std::uint8_t kReadHolding = 0x03;
constexpr std::uint8_t kWriteMultiple = 0x10;
constexpr std::uint8_t kReportSlaveId = 0x11;
constexpr std::uint8_t kCardFunction = 0x47;

struct DeviceAnswer {
    Bytes frame;            // address to CRC
    bool adjusting = false; // the answer comes only when the adjustment of the current inputs is done
};

// Builds address, function | 0x80, code and CRC.
Bytes ExceptionFrame(std::uint8_t address, std::uint8_t function, Exception code);

class ModbusDevice {
public:
    ModbusDevice(RegisterService& registers, CardService& card, std::string slaveId);

    // request: a complete frame addressed to this device whose CRC has been checked.
    DeviceAnswer Answer(std::span<const std::uint8_t> request);

private:
    Exception ReadRegisters(std::span<const std::uint8_t> request, Bytes& answer, bool& adjusting);
    Exception WriteRegisters(std::span<const std::uint8_t> request, Bytes& answer);
    Exception Card(std::span<const std::uint8_t> request, Bytes& answer);

    RegisterService& registers_;
    CardService& card_;
    std::string slaveId_;
};

}  // namespace trv::sim
