#include "link/modbus_master.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

#include "link/frame_trace.h"
#include "link/modbus_crc.h"
#include "link/serial_transport.h"

namespace trv {
namespace {

constexpr std::uint8_t kReadHoldingRegisters = 0x03;
constexpr std::uint8_t kWriteMultipleRegisters = 0x10;
constexpr std::uint8_t kReportSlaveId = 0x11;
constexpr std::uint8_t kCardFunction = 0x47;
constexpr std::uint8_t kExceptionBit = 0x80;

constexpr std::size_t kHeaderRead = 5;    // the first read of every answer
constexpr std::size_t kMaxAnswer = 256;   // announced lengths beyond this are not read

std::uint8_t High(std::uint16_t v) { return static_cast<std::uint8_t>(v >> 8); }
std::uint8_t Low(std::uint16_t v) { return static_cast<std::uint8_t>(v & 0xFF); }

// The exception codes the device gives on purpose; any other is a malformed answer.
bool IsModbusException(std::uint8_t code) {
    return (code >= 1 && code <= 4) || (code >= 7 && code <= 9);
}

bool IsBusy(BusError e) { return e == BusError::ActionInProgress || e == BusError::Busy; }

}  // namespace

struct CModBusMaster::SExchange {
    std::uint8_t slave = 0;
    std::uint8_t function = 0;
    std::uint16_t registerCount = 0;           // 0x03: registers asked for
    const SCardAnswerRules* card = nullptr;    // 0x47
    std::span<const std::uint8_t> cardData;    // 0x47: request data after n
};

CModBusMaster::CModBusMaster(ISerialTransport* port) : port_(port) {}

void CModBusMaster::ResetStatistics() {
    requests_.store(0, std::memory_order_relaxed);
    failed_.store(0, std::memory_order_relaxed);
}

std::optional<std::vector<std::uint8_t>> CModBusMaster::ReadHoldingRegisters(
    std::uint8_t slave, std::uint16_t start, std::uint16_t count) {
    if (count == 0 || count > kMaxReadRegisters) {
        lastFailed_ = true;
        lastError_ = BusError::WriteError;  // no frame can ask for that
        return std::nullopt;
    }
    const std::uint8_t head[] = {slave, kReadHoldingRegisters, High(start), Low(start),
                                 High(count), Low(count)};
    std::copy(std::begin(head), std::end(head), request_.begin());
    requestLength_ = FinishRequestFrame(request_, sizeof head);
    if (!Exchange({slave, kReadHoldingRegisters, count, nullptr, {}})) return std::nullopt;
    const auto data = AnswerData(3, answer_[2]);
    return std::vector<std::uint8_t>(data.begin(), data.end());
}

bool CModBusMaster::WriteMultipleRegisters(std::uint8_t slave, std::uint16_t start,
                                           std::span<const std::uint8_t> registerBytes) {
    const std::size_t count = registerBytes.size() / 2;
    if (registerBytes.empty() || registerBytes.size() % 2 != 0 || count > kMaxWriteRegisters) {
        lastFailed_ = true;
        lastError_ = BusError::WriteError;
        return false;
    }
    const std::uint8_t head[] = {slave,
                                 kWriteMultipleRegisters,
                                 High(start),
                                 Low(start),
                                 High(static_cast<std::uint16_t>(count)),
                                 Low(static_cast<std::uint16_t>(count)),
                                 static_cast<std::uint8_t>(registerBytes.size() & 0xFF)};
    std::copy(std::begin(head), std::end(head), request_.begin());
    std::copy(registerBytes.begin(), registerBytes.end(), request_.begin() + sizeof head);
    requestLength_ = FinishRequestFrame(request_, sizeof head + registerBytes.size());
    return Exchange({slave, kWriteMultipleRegisters, 0, nullptr, {}});
}

std::optional<std::vector<std::uint8_t>> CModBusMaster::ReportSlaveId(std::uint8_t slave) {
    request_[0] = slave;
    request_[1] = kReportSlaveId;
    requestLength_ = FinishRequestFrame(request_, 2);
    if (!Exchange({slave, kReportSlaveId, 0, nullptr, {}})) return std::nullopt;
    const auto data = AnswerData(3, answer_[2]);
    std::vector<std::uint8_t> text(data.begin(), data.end());
    text.push_back(0);
    return text;
}

std::optional<std::vector<std::uint8_t>> CModBusMaster::CardRequest(
    std::uint8_t slave, std::uint8_t subFunction, std::span<const std::uint8_t> data,
    const SCardAnswerRules& rules) {
    if (data.size() > kMaxCardData) {
        lastFailed_ = true;
        lastError_ = BusError::WriteError;  // the byte count cannot say it
        return std::nullopt;
    }
    request_[0] = slave;
    request_[1] = kCardFunction;
    request_[2] = subFunction;
    request_[3] = static_cast<std::uint8_t>(data.size());
    std::copy(data.begin(), data.end(), request_.begin() + 4);
    requestLength_ = FinishRequestFrame(request_, 4 + data.size());
    SExchange exchange{slave, kCardFunction, 0, &rules, std::span(request_).subspan(4, data.size())};
    if (!Exchange(exchange)) return std::nullopt;
    const auto answer = AnswerData(4, answer_[3]);
    return std::vector<std::uint8_t>(answer.begin(), answer.end());
}

std::span<const std::uint8_t> CModBusMaster::AnswerData(std::size_t offset,
                                                        std::size_t length) const {
    // Only reached for accepted answers, whose lengths were checked against answerLength_.
    return std::span(answer_).subspan(offset, std::min(length, answerLength_ - offset));
}

bool CModBusMaster::Exchange(const SExchange& exchange) {
    if (port_->Aborted()) port_->SettleAfterAbort();
    BusError error = BusError::None;
    // Late answers owed by a request whose answers would fit this one too (the same count or
    // offset of another start or file) cannot be told from its own: they are awaited first.
    const auto owedBy = std::span(lateRequest_).first(lateRequestLength_);
    const auto frame = std::span(request_).first(requestLength_);
    if (lateOwed_ != 0 && lateNamed_ && !std::ranges::equal(owedBy, frame) &&
        FitsAnswerTo(exchange, owedBy)) {
        if (!DiscardLateAnswers()) error = BusError::Cancelled;
    }
    STries tries;
    if (error == BusError::None) error = Attempts(exchange, retryCount_ + 1, tries);
    // A device that drew no answer at the end may be gone: no wait for what it might still say.
    const bool answeredAtLast = error != BusError::Timeout && error != BusError::Cancelled &&
                                error != BusError::PortNotOpened;
    // An answer that names its request is its own, whatever came before; the answers still owed
    // are read away by content when they come.
    const bool named = error == BusError::None && NamesRequest(exchange);
    if (tries.unanswered != 0 && answeredAtLast && !named) error = Confirm(exchange, error, tries);
    lateOwed_ = (answeredAtLast ? 0 : lateOwed_) + tries.unanswered;
    lateNamed_ = named;
    lateRequestLength_ = named ? requestLength_ : 0;
    std::copy(frame.begin(), frame.begin() + lateRequestLength_, lateRequest_.begin());
    lastFailed_ = error != BusError::None;
    lastError_ = error;
    return error == BusError::None;
}

// The answer drawn after tries that timed out may itself be a late one, owed by the exchange before
// (whose late answers are not known by their content). On the quiet line a request that changes
// nothing on the device is asked again within the tries left, at least once, and an answer then
// drawn counts. When none comes, the answer drawn stands: an exchange fails only when none of its
// tries drew a usable answer.
BusError CModBusMaster::Confirm(const SExchange& exchange, BusError drawn, STries& tries) {
    if (!DiscardLateAnswers()) return BusError::Cancelled;
    tries.unanswered = 0;  // those answers came, or never will
    if (!IsRepeatable(exchange)) return drawn;
    const auto held = answer_;
    const std::size_t heldLength = answerLength_;
    const unsigned budget = retryCount_ + 1;
    const BusError error =
        Attempts(exchange, budget > tries.made ? budget - tries.made : 1, tries);
    if (error == BusError::None || tries.meant || error == BusError::Cancelled ||
        error == BusError::PortNotOpened)
        return error;
    answer_ = held;
    answerLength_ = heldLength;
    return drawn;
}

// Up to count attempts, counted in tries.
BusError CModBusMaster::Attempts(const SExchange& exchange, unsigned count, STries& tries) {
    BusError error = BusError::None;
    for (unsigned attempt = 0;; ++attempt) {
        bool exceptionAnswer = false;
        error = Attempt(exchange, lateOwed_ + tries.unanswered, exceptionAnswer);
        ++tries.made;
        tries.meant = exceptionAnswer;
        if (error == BusError::None) break;
        if (error == BusError::Timeout) ++tries.unanswered;
        if (error != BusError::Cancelled && !exceptionAnswer)
            failed_.fetch_add(1, std::memory_order_relaxed);
        TraceNote("attempt " + std::to_string(attempt + 1) + " failed with bus error " +
                  std::to_string(ToCode(error)));
        if (error == BusError::Cancelled || error == BusError::PortNotOpened) break;
        // The device meant its exception; asking again changes nothing, unless it said it is
        // busy, which is worth another try after the busy wait.
        if (exceptionAnswer && !retryOnException_ && !IsBusy(error)) break;
        // Also after the last attempt: the card operations repeat a whole exchange at once while
        // the device stays busy, and must not ask it again before the wait it needs.
        if (busyWait_ && IsBusy(error)) port_->Pause(std::chrono::milliseconds(busyWaitMs_));
        if (attempt + 1 >= count) break;
    }
    return error;
}

bool CModBusMaster::IsRepeatable(const SExchange& exchange) {
    if (exchange.function == kWriteMultipleRegisters) return false;
    return exchange.card == nullptr || exchange.card->repeatable;
}

bool CModBusMaster::NamesRequest(const SExchange& exchange) {
    return exchange.function == kReadHoldingRegisters ||
           (exchange.card != nullptr && exchange.card->echoedRequestBytes != 0);
}

// Whether an answer to the earlier request frame would pass for one to this exchange: the same
// function and sub-function, and the same count or offset where the answer names it.
bool CModBusMaster::FitsAnswerTo(const SExchange& exchange,
                                 std::span<const std::uint8_t> request) const {
    if (request.size() < 6 || request[1] != exchange.function) return false;
    switch (exchange.function) {
        case kReadHoldingRegisters: return request[4] == request_[4] && request[5] == request_[5];
        case kCardFunction: {
            const std::size_t echoed = exchange.card->echoedRequestBytes;
            return request[2] == request_[2] && request.size() >= 4 + echoed &&
                   std::equal(request.begin() + 4, request.begin() + 4 + echoed, request_.begin() + 4);
        }
        default: return true;
    }
}

// A whole answer (its CRC right) to another request: another function or sub-function, or, where
// the answer names its request, another count or offset.
bool CModBusMaster::AnswersAnotherRequest(const SExchange& exchange) const {
    if (answerLength_ == 0 || (answer_[1] & kExceptionBit)) return false;
    if (answer_[1] != exchange.function) return true;
    switch (exchange.function) {
        case kReadHoldingRegisters: return answer_[2] != 2u * exchange.registerCount;
        case kCardFunction: {
            if (answer_[2] != request_[2]) return true;
            const std::size_t echoed = exchange.card->echoedRequestBytes;
            return answer_[3] >= echoed &&
                   !std::equal(answer_.begin() + 4, answer_.begin() + 4 + echoed, request_.begin() + 4);
        }
        default: return false;
    }
}

// A device that answered late answers every request it got, in order: the answers to the attempts
// that timed out follow the one just accepted. Taken for the answer to the next request, they would
// pass wherever nothing in the answer names the request (a directory entry, or an exception code,
// which carries no sub-function: a late "no more files" read as "no files" empties a folder). The
// purge before the next request cannot be trusted to catch them, as they may still be on their way;
// so the line is read until it stays quiet for the time a whole answer may take, or until every
// attempt of this exchange and of the one before could have been answered twice over (a line that
// never goes quiet must not hold the exchange for ever). False when a cancel ended the wait: the
// cancel was taken by this read and must end the exchange, as it would have ended an attempt.
bool CModBusMaster::DiscardLateAnswers() {
    std::array<std::uint8_t, kMaxAnswer> late{};
    const std::size_t limit = 4 * std::size_t{retryCount_ + 1} * late.size();
    for (std::size_t discarded = 0; discarded < limit;) {
        const int r = port_->Read(late);
        if (r == ISerialTransport::kAborted) return false;
        if (r <= 0) break;  // quiet, or the port is lost (the next write finds that)
        discarded += static_cast<std::size_t>(r);
        TraceFrame("late", std::span(late).first(static_cast<std::size_t>(r)));
    }
    lateOwed_ = 0;
    return true;
}

// Up to lateAnswers answers to other requests (late ones, owed by tries that timed out) are read
// away as they come, and the attempt reads on for its own.
BusError CModBusMaster::Attempt(const SExchange& exchange, unsigned lateAnswers,
                                bool& exceptionAnswer) {
    requests_.fetch_add(1, std::memory_order_relaxed);
    received_ = 0;
    answerLength_ = 0;
    if (frameDelayMs_ != 0) port_->Pause(std::chrono::milliseconds(frameDelayMs_));
    const auto frame = std::span(request_).first(requestLength_);
    TraceFrame("tx", frame);
    const int written = port_->Write(frame);
    BusError error = BusError::None;
    if (written < static_cast<int>(requestLength_)) {
        error = !port_->IsOpen()                        ? BusError::PortNotOpened
                : written == ISerialTransport::kAborted ? BusError::Cancelled
                                                        : BusError::WriteError;
    } else {
        for (;;) {
            error = Receive(exchange);
            TraceFrame("rx", std::span(answer_).first(received_));
            if (error == BusError::None) error = Check(exchange, exceptionAnswer);
            if (error == BusError::None || lateAnswers == 0 || !AnswersAnotherRequest(exchange))
                break;
            --lateAnswers;
            TraceNote("late answer to another request read away");
            received_ = 0;
            answerLength_ = 0;
        }
    }
    return error;
}

BusError CModBusMaster::ReadFailure(int result) const {
    if (result == ISerialTransport::kAborted) return BusError::Cancelled;
    return port_->IsOpen() ? BusError::ReadError : BusError::PortNotOpened;
}

std::size_t CModBusMaster::ExpectedLength(const SExchange& exchange) const {
    switch (exchange.function) {
        case kReadHoldingRegisters:
        case kReportSlaveId: return answer_[2] + 5u;
        case kWriteMultipleRegisters: return 8;
        default: return answer_[3] <= kMaxCardData ? answer_[3] + 6u : 0;
    }
}

BusError CModBusMaster::Receive(const SExchange& exchange) {
    int r = port_->Read(std::span(answer_).first(kHeaderRead));
    if (r < 0) return ReadFailure(r);
    if (r == 0) return BusError::Timeout;
    received_ = static_cast<std::size_t>(r);
    if (received_ == kHeaderRead && answer_[0] != exchange.slave) {
        // One stray byte before an answer is tolerated: drop it and read one byte more.
        TraceFrame("stray", std::span(answer_).first(1));
        std::memmove(answer_.data(), answer_.data() + 1, kHeaderRead - 1);
        received_ = kHeaderRead - 1;
        r = port_->Read(std::span(answer_).subspan(kHeaderRead - 1, 1));
        if (r < 0) return ReadFailure(r);
        if (r == 0) return BusError::Timeout;
        received_ = kHeaderRead;
    }
    if (received_ < kHeaderRead) return port_->IsOpen() ? BusError::ReadError : BusError::PortNotOpened;
    if (answer_[1] & kExceptionBit) return BusError::None;
    const std::size_t expected = ExpectedLength(exchange);
    if (expected > kHeaderRead && expected <= kMaxAnswer) {
        r = port_->Read(std::span(answer_).subspan(kHeaderRead, expected - kHeaderRead));
        // An aborted or lost transfer ends the attempt as such, not as a short answer.
        if (r < 0) return ReadFailure(r);
        received_ += static_cast<std::size_t>(r);
    }
    return BusError::None;
}

BusError CModBusMaster::Check(const SExchange& exchange, bool& exceptionAnswer) {
    if (answer_[0] != exchange.slave) return BusError::InvalidAnswerSlaveAddress;
    std::size_t length = 0;  // without the CRC
    if (answer_[1] & kExceptionBit)
        length = 3;
    else if (exchange.function == kWriteMultipleRegisters)
        length = 6;
    else if (exchange.function == kCardFunction)
        length = answer_[3] + 4u;
    else
        length = answer_[2] + 3u;
    if (length + 2 > received_) return BusError::InvalidAnswerData;
    const std::uint16_t crc = ModbusCrc16(std::span(answer_).first(length));
    if (answer_[length] != Low(crc) || answer_[length + 1] != High(crc)) return BusError::ChecksumError;
    answerLength_ = length + 2;

    if (answer_[1] == exchange.function)
        return Validate(exchange) ? BusError::None : BusError::InvalidAnswerData;
    if (answer_[1] == (exchange.function | kExceptionBit)) {
        const std::uint8_t code = answer_[2];
        if (exchange.card != nullptr) {
            for (const auto& mapping : exchange.card->exceptions) {
                if (mapping.exceptionCode == code) {
                    exceptionAnswer = true;
                    return mapping.error;
                }
            }
        }
        if (!IsModbusException(code)) return BusError::InvalidAnswerData;
        exceptionAnswer = true;
        return static_cast<BusError>(code);
    }
    return BusError::InvalidAnswerFunction;
}

bool CModBusMaster::Validate(const SExchange& exchange) const {
    const std::size_t length = answerLength_;
    switch (exchange.function) {
        case kReadHoldingRegisters:
            return length > 5 && answer_[2] == length - 5 && answer_[2] == 2u * exchange.registerCount;
        case kWriteMultipleRegisters:
            return length == 8 && std::equal(answer_.begin() + 2, answer_.begin() + 6, request_.begin() + 2);
        case kReportSlaveId: return length > 5 && answer_[2] == length - 5;
        default: {
            if (length < 7 || answer_[2] != request_[2] || length != answer_[3] + 6u) return false;
            const auto& check = exchange.card->checkAnswer;
            return !check || check(exchange.cardData, std::span(answer_).subspan(4, answer_[3]));
        }
    }
}

}  // namespace trv
