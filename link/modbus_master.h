#pragma once
// CModBusMaster: the Modbus RTU client that carries every exchange with the device.
//
// Builds a request, sends it through the port, receives the answer in at most three reads (the
// first 5 bytes, the rest the answer announces, and one byte more when a single stray byte
// preceded the answer), checks it, turns every kind of failure into one bus error code and
// repeats the attempt up to RetryCount() more times. An answer that came only after attempts had
// timed out may be followed by the answers to those attempts: where an answer names its request
// (a register block its count, a file chunk its offset) such late answers are known by their
// content and read away as they come; elsewhere the line is read until it stays quiet and a read
// is asked once more within the attempts left. Functions:
// 0x03 read holding registers, 0x10 write multiple registers, 0x11 report slave ID, and the
// device's memory-card function 0x47 whose sub-functions the card protocol describes with
// SCardAnswerRules.
//
// No lock of its own: the device session lets one thread at a time run an exchange. The
// statistics may be read from any thread.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "link/bus_error.h"

namespace trv {

class ISerialTransport;

// What a card sub-function accepts as an answer.
struct SCardAnswerRules {
    struct SExceptionMapping {
        std::uint8_t exceptionCode;
        BusError error;
    };
    // Exception codes with a meaning of their own for this sub-function; other codes follow
    // the common rule (1-4, 7-9 are errors of their own, anything else a malformed answer).
    std::span<const SExceptionMapping> exceptions;
    // The sub-function's own check of the answer data (m bytes after the byte count), given
    // the request data; null accepts any data.
    std::function<bool(std::span<const std::uint8_t> requestData,
                       std::span<const std::uint8_t> answerData)>
        checkAnswer;
    // Asking again changes nothing on the device (not so for a deletion).
    bool repeatable = true;
    // The answer's data begins with this many bytes of the request data (a chunk echoes its
    // offset), so that an answer to another request of the sub-function is known as such; 0 when
    // the answer names nothing of its request.
    std::size_t echoedRequestBytes = 0;
};

class CModBusMaster {
public:
    static constexpr std::size_t kBufferSize = 257;
    static constexpr std::size_t kMaxCardData = 250;      // n and m of a card frame
    static constexpr std::uint16_t kMaxReadRegisters = 125;  // the answer's byte count is 8 bits
    static constexpr std::uint16_t kMaxWriteRegisters = 123;  // the request buffer's limit

    explicit CModBusMaster(ISerialTransport* port);

    // Function 0x03: the register bytes as received (two per register, high byte first).
    // nullopt on failure; LastError() says why.
    std::optional<std::vector<std::uint8_t>> ReadHoldingRegisters(std::uint8_t slave,
                                                                  std::uint16_t start,
                                                                  std::uint16_t count);

    // Function 0x10: writes registerBytes.size() / 2 registers (the size must be even).
    bool WriteMultipleRegisters(std::uint8_t slave, std::uint16_t start,
                                std::span<const std::uint8_t> registerBytes);

    // Function 0x11: the data bytes followed by one 0 byte, so that the identification text is
    // always terminated.
    std::optional<std::vector<std::uint8_t>> ReportSlaveId(std::uint8_t slave);

    // Function 0x47: the answer's data bytes (after sub-function and byte count).
    std::optional<std::vector<std::uint8_t>> CardRequest(std::uint8_t slave,
                                                         std::uint8_t subFunction,
                                                         std::span<const std::uint8_t> data,
                                                         const SCardAnswerRules& rules);

    // Outcome of the last exchange.
    bool LastFailed() const { return lastFailed_.load(); }
    BusError LastError() const { return lastError_.load(); }
    // Records an exchange that was not sent at all (a modem without carrier) as failed with the
    // given error, so that nobody takes an older outcome for its own.
    void MarkNotSent(BusError error) {
        lastFailed_ = error != BusError::None;
        lastError_ = error;
    }

    // Settings; change them only between exchanges.
    unsigned RetryCount() const { return retryCount_; }
    void SetRetryCount(unsigned count) { retryCount_ = count; }
    void SetRetryOnException(bool on) { retryOnException_ = on; }
    // Busy answers (exceptions 7 and 8) are retried; with the busy wait on, every one of them,
    // the last attempt's included, is followed by ms of silence.
    void SetBusyWait(bool on, unsigned ms) {
        busyWait_ = on;
        busyWaitMs_ = ms;
    }
    unsigned FrameDelayMs() const { return frameDelayMs_; }
    void SetFrameDelayMs(unsigned ms) { frameDelayMs_ = ms; }

    // Statistics: every attempt is a request; failed attempts exclude cancellations and the
    // exception answers the device gave on purpose.
    std::uint32_t Requests() const { return requests_.load(std::memory_order_relaxed); }
    std::uint32_t FailedAttempts() const { return failed_.load(std::memory_order_relaxed); }
    void ResetStatistics();

private:
    struct SExchange;

    struct STries {
        unsigned made = 0;
        unsigned unanswered = 0;  // tries that drew no answer in time
        bool meant = false;       // the last try drew an exception the device meant
    };

    bool Exchange(const SExchange& exchange);
    BusError Confirm(const SExchange& exchange, BusError drawn, STries& tries);
    BusError Attempt(const SExchange& exchange, unsigned lateAnswers, bool& exceptionAnswer);
    BusError Attempts(const SExchange& exchange, unsigned count, STries& tries);
    static bool IsRepeatable(const SExchange& exchange);
    static bool NamesRequest(const SExchange& exchange);
    bool FitsAnswerTo(const SExchange& exchange, std::span<const std::uint8_t> request) const;
    bool AnswersAnotherRequest(const SExchange& exchange) const;
    bool DiscardLateAnswers();
    BusError Receive(const SExchange& exchange);
    BusError Check(const SExchange& exchange, bool& exceptionAnswer);
    BusError ReadFailure(int result) const;
    std::size_t ExpectedLength(const SExchange& exchange) const;
    bool Validate(const SExchange& exchange) const;
    std::span<const std::uint8_t> AnswerData(std::size_t offset, std::size_t length) const;

    ISerialTransport* port_;
    std::array<std::uint8_t, kBufferSize> request_{};
    std::array<std::uint8_t, kBufferSize> answer_{};
    std::size_t requestLength_ = 0;
    std::size_t received_ = 0;      // bytes read for the attempt in progress
    std::size_t answerLength_ = 0;  // the accepted answer, CRC included
    // Answers that may still come for tries of the exchanges before that timed out, and, when
    // they name their request, that request.
    unsigned lateOwed_ = 0;
    bool lateNamed_ = false;
    std::array<std::uint8_t, kBufferSize> lateRequest_{};
    std::size_t lateRequestLength_ = 0;

    unsigned retryCount_ = 2;
    bool retryOnException_ = false;
    bool busyWait_ = true;
    unsigned busyWaitMs_ = 1000;
    unsigned frameDelayMs_ = 0;

    std::atomic<bool> lastFailed_{false};
    std::atomic<BusError> lastError_{BusError::None};
    std::atomic<std::uint32_t> requests_{0};
    std::atomic<std::uint32_t> failed_{0};
};

}  // namespace trv
