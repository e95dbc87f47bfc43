#pragma once
// The device's side of a pseudo-terminal for the Modbus answer fuzzer.
//
// CModBusMaster talks only through a CComport, and the port discards whatever waits on the line
// before it sends a request, so an answer cannot be put on the line in advance: a thread plays the
// device, takes each request the client sends and answers it with the bytes it was armed with.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/event.h"

namespace trv::fuzz {

class CAnswerPeer {
public:
    CAnswerPeer();  // opens a raw pseudo-terminal pair and starts the thread
    ~CAnswerPeer();
    CAnswerPeer(const CAnswerPeer&) = delete;
    CAnswerPeer& operator=(const CAnswerPeer&) = delete;

    // The terminal the client's port opens.
    const std::string& Path() const { return path_; }

    // The next request, requestLength bytes, is answered with these bytes (none: silence).
    void Arm(std::size_t requestLength, std::vector<std::uint8_t> answer);

    // Waits until the armed request has been taken and answered; false when it did not come.
    bool WaitAnswered();

private:
    void Run();
    void Take(const std::uint8_t* bytes, std::size_t count);
    void Send(const std::vector<std::uint8_t>& bytes) const;

    int master_ = -1;
    int slave_ = -1;  // kept open so that the pair lives while the port is closed
    std::string path_;
    CEvent stop_;

    std::mutex lock_;
    std::condition_variable answered_;
    bool armed_ = false;
    std::size_t requestLength_ = 0;
    std::size_t received_ = 0;
    std::vector<std::uint8_t> answer_;

    std::thread thread_;
};

}  // namespace trv::fuzz
