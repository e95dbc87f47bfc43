/*
 * Turns a request frame that has already been checked into its answer frame. Answer starts the
 * answer with the request's address and function, then dispatches on the function. Reads and
 * writes go to the register service, function 0x47 goes to the card service, and 0x11 answers with
 * the stored slave ID. The CRC is appended last. When a handler returns an exception, the partly
 * built answer is replaced by an exception frame and the adjusting flag is cleared.
 */
#include "sim/modbus_device.h"

#include <vector>

#include "sim/crc16.h"

namespace trv::sim {
namespace {

// The most data bytes a card request may carry.
constexpr std::size_t kMaxCardData = 250;

}  // namespace

Bytes ExceptionFrame(std::uint8_t address, std::uint8_t function, Exception code) {
    Bytes frame = {address, static_cast<std::uint8_t>(function | 0x80), static_cast<std::uint8_t>(code)};
    AppendCrc(frame);
    return frame;
}

ModbusDevice::ModbusDevice(RegisterService& registers, CardService& card, std::string slaveId)
    : registers_(registers), card_(card), slaveId_(std::move(slaveId)) {}

DeviceAnswer ModbusDevice::Answer(std::span<const std::uint8_t> request) {
    // A frame of an unknown function may be only four bytes, so nothing past the function byte is
    // read before dispatch.
    const std::uint8_t address = request[0];
    const std::uint8_t function = request[1];
    DeviceAnswer result;
    Bytes& answer = result.frame;
    answer = {address, function};
    Exception e = Exception::kNone;
    switch (function) {
        case kReadHolding: e = ReadRegisters(request, answer, result.adjusting); break;
        case kWriteMultiple: e = WriteRegisters(request, answer); break;
        case kReportSlaveId:
            // Byte count, then the ID bytes; the count takes the ID length as a single byte.
            answer.push_back(static_cast<std::uint8_t>(slaveId_.size()));
            answer.insert(answer.end(), slaveId_.begin(), slaveId_.end());
            break;
        case kCardFunction: e = Card(request, answer); break;
        default: e = Exception::kIllegalFunction; break;
    }
    if (e != Exception::kNone) {
        result.frame = ExceptionFrame(address, function, e);
        result.adjusting = false;
        return result;
    }
    AppendCrc(answer);
    return result;
}

Exception ModbusDevice::ReadRegisters(std::span<const std::uint8_t> request, Bytes& answer, bool& adjusting) {
    const std::uint16_t first = Get16(request, 2);
    const std::uint16_t count = Get16(request, 4);
    Bytes data;
    // The register service decides whether the answer must wait for the current-input adjustment.
    const Exception e = registers_.Read(first, count, data, adjusting);
    if (e != Exception::kNone) return e;
    answer.push_back(static_cast<std::uint8_t>(data.size()));
    answer.insert(answer.end(), data.begin(), data.end());
    return Exception::kNone;
}

Exception ModbusDevice::WriteRegisters(std::span<const std::uint8_t> request, Bytes& answer) {
    const std::uint16_t first = Get16(request, 2);
    const std::uint16_t count = Get16(request, 4);
    const std::uint8_t byteCount = request[6];
    // Example: a count of 2 needs a byte count of 4; the count must be from 1 to
    // kMaxWriteRegisters.
    if (count == 0 || count > kMaxWriteRegisters || byteCount != 2 * count) return Exception::kIllegalValue;
    std::vector<std::uint16_t> values(count);
    for (std::size_t i = 0; i < count; ++i) values[i] = Get16(request, 7 + 2 * i);
    const Exception e = registers_.Write(first, values);
    if (e != Exception::kNone) return e;
    // The answer repeats the first register and the count written.
    Put16(answer, first);
    Put16(answer, count);
    return Exception::kNone;
}

Exception ModbusDevice::Card(std::span<const std::uint8_t> request, Bytes& answer) {
    const std::uint8_t sub = request[2];
    const std::size_t n = request[3];
    // A frame sized as 6 + n bytes carries its n data bytes from offset 4, just before the CRC.
    if (n > kMaxCardData) return Exception::kIllegalValue;
    Bytes data;
    const Exception e = card_.Handle(sub, request.subspan(4, n), data);
    if (e != Exception::kNone) return e;
    // The answer is the subfunction, the data length and the data.
    answer.push_back(sub);
    answer.push_back(static_cast<std::uint8_t>(data.size()));
    answer.insert(answer.end(), data.begin(), data.end());
    return Exception::kNone;
}

}  // namespace trv::sim
