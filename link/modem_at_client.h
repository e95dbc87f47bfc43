#pragma once
// CModemAtClient: the dial-up modem's AT commands on the port the Modbus client also uses.
//
// Four commands: set the modem's serial speed ("AT+IPR="), dial ("ATD"), hang up ("ATH") and
// leave the data mode ("+++"). Each is written once per attempt and answered in one read that the
// port's time-outs end. The modem must answer in words and without echo; no initialisation
// string is sent. Failures are modem error codes; no exception leaves the client.
//
// No lock of its own: it runs under the device session's bus lock. Statistics may be read from
// any thread.

#include <array>
#include <atomic>
#include <cstdint>
#include <string_view>

#include "link/bus_error.h"

namespace trv {

class ISerialTransport;

class CModemAtClient {
public:
    static constexpr std::size_t kBufferSize = 256;
    static constexpr std::uint32_t kMaxConnectSpeed = 104857600;

    explicit CModemAtClient(ISerialTransport* port);

    // "AT+IPR=<rate>": up to 1 + RetryCount() attempts; the answer must be exactly CR LF OK CR LF.
    bool SetSerialBaudRate(std::string_view rateText);

    // "ATD<number>": one attempt; the speed of the CONNECT answer, 0 when not connected.
    std::uint32_t Dial(std::string_view number);

    // "ATH": up to 1 + RetryCount() attempts; CR LF OK CR LF.
    bool HangUp();
    // Sends "ATH" without waiting for an answer: for a modem that may still be calling when the
    // line is about to close, whose answer nobody would read.
    void SendHangUp();

    // "+++": up to 1 + RetryCount() attempts; CR LF OK CR LF or CR LF ERROR CR LF (a modem
    // already in command mode answers ERROR, which is just as good).
    bool SwitchToCommandMode();

    bool LastFailed() const { return lastFailed_.load(); }
    ModemError LastError() const { return lastError_.load(); }

    unsigned RetryCount() const { return retryCount_; }
    void SetRetryCount(unsigned count) { retryCount_ = count; }

    // Every attempt is a command; failed ones exclude aborted transfers.
    std::uint32_t Commands() const { return commands_.load(std::memory_order_relaxed); }
    std::uint32_t FailedCommands() const { return failed_.load(std::memory_order_relaxed); }
    void ResetStatistics();

private:
    enum class Expect { Ok, OkOrError, Connect };

    bool Run(std::string_view command, Expect expect, bool retries);
    ModemError Attempt(std::string_view command, Expect expect);
    bool Accepts(Expect expect);

    ISerialTransport* port_;
    std::array<std::uint8_t, kBufferSize> answer_{};
    std::size_t answerLength_ = 0;
    std::uint32_t connectSpeed_ = 0;
    unsigned retryCount_ = 2;

    std::atomic<bool> lastFailed_{false};
    std::atomic<ModemError> lastError_{ModemError::None};
    std::atomic<std::uint32_t> commands_{0};
    std::atomic<std::uint32_t> failed_{0};
};

}  // namespace trv
