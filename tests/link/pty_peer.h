#pragma once
// The far end of a pseudo-terminal, for tests of the link without a device: the port under test
// opens the terminal's path, the test (or a scripted peer thread) plays the device on the other
// side, records what was sent and answers what the test wants received.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/event.h"

namespace trv::test {

using Bytes = std::vector<std::uint8_t>;

// "10 03 00 00" -> bytes.
Bytes Hex(const std::string& text);
std::string ToHex(const Bytes& bytes);

// The Modbus CRC computed bit by bit, independently of the table the link uses.
std::uint16_t BitwiseCrc16(const Bytes& bytes);
// bytes + CRC (low byte first).
Bytes WithCrc(Bytes bytes);

// Waits until the condition holds, re-checking every millisecond; false after the time-out.
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(20));

class CPtyPair {
public:
    CPtyPair();  // a raw-mode pair; the slave side stays open here so that the pair lives on
    ~CPtyPair();
    CPtyPair(const CPtyPair&) = delete;
    CPtyPair& operator=(const CPtyPair&) = delete;

    const std::string& SlavePath() const { return slavePath_; }
    int MasterFd() const { return master_; }
    int SlaveFd() const { return slave_; }

    // Plays bytes to the port.
    void Send(const Bytes& bytes);
    // Takes exactly n bytes the port wrote (fewer when the time-out passes first).
    Bytes Receive(std::size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Bytes waiting for the port to read them.
    int PendingForPort() const;
    // The device is pulled: the port's side sees a hang-up.
    void HangUp();

private:
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};

// One exchange of a scripted peer: take the request (requestLength bytes), then answer. A step
// that takes no request sends a further answer to the one before (a device answering late).
struct SPeerStep {
    std::size_t requestLength = 0;
    Bytes reply;           // empty: stay silent
    bool hangUp = false;   // pull the device instead of answering
    const CEvent* gate = nullptr;  // when set: answer only once this event is set
    std::chrono::milliseconds delay{0};  // then wait this long before answering
};

// A thread that plays the steps in order on the pair's far end and records every request with
// the time it arrived.
class CScriptedPeer {
public:
    CScriptedPeer(CPtyPair& pair, std::vector<SPeerStep> steps);
    ~CScriptedPeer();  // stops and joins

    // Requests taken so far.
    std::vector<Bytes> Requests() const;
    std::vector<std::chrono::steady_clock::time_point> RequestTimes() const;
    // Waits until every step has been played.
    bool WaitDone(std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;

private:
    void Run();

    CPtyPair& pair_;
    std::vector<SPeerStep> steps_;
    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    std::vector<Bytes> requests_;
    std::vector<std::chrono::steady_clock::time_point> times_;
    bool done_ = false;
    CEvent stop_;
    std::thread thread_;
};

}  // namespace trv::test
