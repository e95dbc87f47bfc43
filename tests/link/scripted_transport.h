#pragma once
// CScriptedTransport: a serial transport in memory for driving the Modbus and modem clients
// without a terminal. Each request the client writes is recorded and answered with the next
// scripted answer (an empty one is silence); a read takes what the answer left unread and reads
// nothing once it is used up, as a port whose read time-out ended. It never waits and is never
// aborted, and a pause passes at once.
//
//   CScriptedTransport line;
//   CModBusMaster master(&line);
//   line.Answer(WithCrc({0x10, 0x03, 0x02, 0x00, 0x2A}));
//   master.ReadHoldingRegisters(0x10, 0, 1);   // line.Sent()[0] holds the request

#include <cstdint>
#include <deque>
#include <vector>

#include "link/serial_transport.h"

namespace trv::test {

class CScriptedTransport : public ISerialTransport {
public:
    // The answer to the next request not yet answered.
    void Answer(std::vector<std::uint8_t> answer) { answers_.push_back(std::move(answer)); }
    // The requests written so far, each as one block.
    const std::vector<std::vector<std::uint8_t>>& Sent() const { return sent_; }
    // Whether every scripted answer was taken by a request.
    bool AllAnswered() const { return answers_.empty(); }
    void Clear();

    // A closed line fails every transfer.
    void SetOpen(bool open) { open_ = open; }

    bool IsOpen() const override { return open_; }
    int Write(std::span<const std::uint8_t> data) override;
    int Read(std::span<std::uint8_t> buffer) override;
    bool Aborted() const override { return false; }
    void SettleAfterAbort() override {}
    bool Pause(std::chrono::milliseconds) override { return true; }

private:
    std::deque<std::vector<std::uint8_t>> answers_;
    std::vector<std::vector<std::uint8_t>> sent_;
    std::vector<std::uint8_t> pending_;  // what the line holds for the client to read
    std::size_t readFrom_ = 0;
    bool open_ = true;
};

}  // namespace trv::test
