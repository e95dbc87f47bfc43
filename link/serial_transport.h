#pragma once
// ISerialTransport: the few port calls the Modbus and modem clients make. CComport is the serial
// port's implementation; a scripted one in memory lets the tests and the fuzzer drive the clients
// without a terminal.
//
// Transfer results: n >= 0 bytes transferred (0 on a read: nothing arrived before the time-outs
// ended it); kFailed: the transfer could not be done or the device is gone; kAborted: the transfer
// was aborted (a cancel).

#include <chrono>
#include <cstdint>
#include <span>

namespace trv {

class ISerialTransport {
public:
    static constexpr int kFailed = -1;
    static constexpr int kAborted = -2;

    virtual ~ISerialTransport() = default;

    virtual bool IsOpen() const = 0;
    // Discards everything waiting to be read (a late answer to an earlier request must not be
    // taken for the answer to this one), then sends the block.
    virtual int Write(std::span<const std::uint8_t> data) = 0;
    // Reads up to buffer.size() bytes under the read time-outs.
    virtual int Read(std::span<std::uint8_t> buffer) = 0;
    // True after an aborted transfer to which an answer may still arrive.
    virtual bool Aborted() const = 0;
    // Called before a new transfer sequence: after an abort, waits out a late answer.
    virtual void SettleAfterAbort() = 0;
    // Keeps the line silent for up to the duration; false when a cancel ended it early.
    virtual bool Pause(std::chrono::milliseconds duration) = 0;
};

}  // namespace trv
