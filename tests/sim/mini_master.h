#pragma once
// A minimal Modbus RTU master for the simulator's tests: CRC, framing with the tool's padding byte,
// answers read by their announced length. It shares no code with the simulator (nor with the
// client library), so that a framing mistake on one side is caught by the other.

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace trv::test {

using Bytes = std::vector<std::uint8_t>;
using std::chrono::milliseconds;

// Bitwise CRC-16 of Modbus (polynomial 0xA001, initial 0xFFFF).
std::uint16_t ModbusCrc(const Bytes& bytes);

// body + CRC (low byte first) + a 0x00 when the frame length is even and pad is set.
Bytes Frame(const Bytes& body, bool pad = true);

// The answer a device gives: body + CRC.
Bytes Answer(const Bytes& body);

Bytes FromHex(const std::string& hex);
std::string ToHex(const Bytes& bytes);

struct RegisterResult {
    std::vector<std::uint16_t> values;
    int exception = 0;  // the device's exception code; -1 when no valid answer came
};

class MiniMaster {
public:
    // Opens the terminal raw. Ok() tells whether that worked.
    explicit MiniMaster(const std::string& path);
    // Takes over an open descriptor (the other side of a terminal the test made itself).
    explicit MiniMaster(int fd) : fd_(fd) {}
    ~MiniMaster();
    MiniMaster(const MiniMaster&) = delete;
    MiniMaster& operator=(const MiniMaster&) = delete;

    bool Ok() const { return fd_ >= 0; }
    int Fd() const { return fd_; }

    bool Send(const Bytes& bytes);
    bool Send(const std::string& text) { return Send(Bytes(text.begin(), text.end())); }

    // Up to n bytes, ending early only at the time-out.
    Bytes ReadExactly(std::size_t n, milliseconds timeout);
    // One answer by its announced length (exception 5 bytes, 0x03/0x11 5 + count, 0x10 8,
    // 0x47 6 + count); what arrived when the time-out ended it.
    Bytes ReadAnswer(milliseconds timeout = milliseconds(5000));
    // Text up to and including the next "\r\n" after a non-empty line (a modem answer).
    std::string ReadModemAnswer(milliseconds timeout = milliseconds(5000));
    // True when no byte arrives within the time.
    bool Quiet(milliseconds time);

    Bytes Transact(const Bytes& body, bool pad = true, milliseconds timeout = milliseconds(5000));

    RegisterResult Read(std::uint8_t slave, std::uint16_t first, std::uint16_t count);
    // 0 on success, the exception code, or -1 when no valid answer came.
    int Write(std::uint8_t slave, std::uint16_t first, const std::vector<std::uint16_t>& values);
    // Function 0x47: the answer data after the byte count, or the exception in exception.
    std::optional<Bytes> Card(std::uint8_t slave, std::uint8_t sub, const Bytes& data, int* exception = nullptr);

private:
    int fd_ = -1;
};

}  // namespace trv::test
