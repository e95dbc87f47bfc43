#pragma once
// The dial-up modem in front of the device (--modem). In command mode it takes AT commands ended
// by CR and answers in words, without echo: "AT+IPR=<rate>", "ATH" and "AT" with OK,
// "ATD<number>" with "CONNECT <speed>", after which it is in data mode and passes the line to
// the device; "+++" returns to command mode with OK. Bytes before an "AT" are line noise and are
// ignored, as a modem ignores them; AT commands it does not know get ERROR.

#include <cstdint>
#include <span>
#include <string>

namespace trv::sim {

class Modem {
public:
    explicit Modem(unsigned connectSpeed) : connectSpeed_(connectSpeed) {}

    bool DataMode() const { return dataMode_; }

    // Bytes received in command mode; returns what the modem answers (may be empty). A CONNECT
    // switches to data mode: bytes after it belong to the device.
    std::string Command(std::span<const std::uint8_t> bytes, std::size_t& consumed);

    // The escape "+++" seen in data mode.
    std::string Escape();

    // The line was dropped (the terminal closed): the call is over.
    void HangUp();

    // The far end went away: back in command mode, and every later dial fails. Returns what the
    // modem says.
    std::string LoseCarrier();

    void SetConnectSpeed(unsigned speed) { connectSpeed_ = speed; }

private:
    static constexpr std::size_t kMaxLine = 256;

    std::string Execute(const std::string& line);

    unsigned connectSpeed_;
    bool dataMode_ = false;
    bool farEndGone_ = false;
    std::string line_;
};

}  // namespace trv::sim
