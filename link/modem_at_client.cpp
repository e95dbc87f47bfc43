/*
 * Runs the modem's AT commands. Run repeats Attempt up to 1 + retryCount_ times when retries are
 * allowed, then records the outcome for LastFailed and LastError. Attempt writes the command,
 * reads the answer in one read and passes it to Accepts. Accepts compares the answer with the
 * expected words and, for a dial, takes the connection speed from the CONNECT answer. Dial clears
 * connectSpeed_ first, so a failed dial returns 0. SendHangUp only writes: it neither reads nor
 * counts.
 */
#include "link/modem_at_client.h"

#include <algorithm>
#include <string>

#include "link/frame_trace.h"
#include "link/serial_transport.h"

namespace trv {
namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kOk = "\r\nOK\r\n";
constexpr std::string_view kError = "\r\nERROR\r\n";
constexpr std::string_view kConnect = "CONNECT";
constexpr std::size_t kMinConnectAnswer = 14;
constexpr std::size_t kSpeedOffset = 10;  // after CR LF, CONNECT and a space

std::span<const std::uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

CModemAtClient::CModemAtClient(ISerialTransport* port) : port_(port) {}

void CModemAtClient::ResetStatistics() {
    commands_.store(0, std::memory_order_relaxed);
    failed_.store(0, std::memory_order_relaxed);
}

bool CModemAtClient::SetSerialBaudRate(std::string_view rateText) {
    return Run("AT+IPR=" + std::string(rateText) + "\r", Expect::Ok, true);
}

std::uint32_t CModemAtClient::Dial(std::string_view number) {
    connectSpeed_ = 0;
    return Run("ATD" + std::string(number) + "\r", Expect::Connect, false) ? connectSpeed_ : 0;
}

bool CModemAtClient::HangUp() { return Run("ATH\r", Expect::Ok, true); }

void CModemAtClient::SendHangUp() {
    const std::string_view command = "ATH\r";
    TraceFrame("at>", Bytes(command));
    port_->Write(Bytes(command));
}

bool CModemAtClient::SwitchToCommandMode() { return Run("+++", Expect::OkOrError, true); }

bool CModemAtClient::Run(std::string_view command, Expect expect, bool retries) {
    if (port_->Aborted()) port_->SettleAfterAbort();
    // With retries allowed, a retryCount_ of 2 gives 3 attempts; a dial always makes exactly one.
    const unsigned attempts = retries ? 1 + retryCount_ : 1;
    ModemError error = ModemError::None;
    for (unsigned attempt = 0; attempt < attempts; ++attempt) {
        error = Attempt(command, expect);
        if (error == ModemError::None) break;
        // Every attempt, cancelled ones included, was already counted in commands_ by Attempt;
        // only non-cancelled failures are added here.
        if (error != ModemError::Cancelled) failed_.fetch_add(1, std::memory_order_relaxed);
        TraceNote("modem command failed with modem error " + std::to_string(ToCode(error)));
        // Timeouts, invalid answers and read or write errors go on to the next attempt, but a
        // cancel or a closed port stops the loop.
        if (error == ModemError::Cancelled || error == ModemError::PortNotOpened) break;
    }
    // The last attempt's error is what LastError reports; it is None after any success.
    lastFailed_ = error != ModemError::None;
    lastError_ = error;
    return error == ModemError::None;
}

ModemError CModemAtClient::Attempt(std::string_view command, Expect expect) {
    commands_.fetch_add(1, std::memory_order_relaxed);
    // Cleared so that answerLength_ never describes an earlier command's answer when this attempt
    // fails before reading.
    answerLength_ = 0;
    TraceFrame("at>", Bytes(command));
    const int written = port_->Write(Bytes(command));
    // On a short write, a closed port is checked first, then kAborted becomes a cancel, and
    // anything else is a write error.
    if (written < static_cast<int>(command.size())) {
        if (!port_->IsOpen()) return ModemError::PortNotOpened;
        return written == ISerialTransport::kAborted ? ModemError::Cancelled
                                                     : ModemError::WriteError;
    }
    // A negative result is a failure, and 0 means nothing arrived before the port's time-out.
    const int read = port_->Read(answer_);
    if (read < 0) {
        if (read == ISerialTransport::kAborted) return ModemError::Cancelled;
        return port_->IsOpen() ? ModemError::ReadError : ModemError::PortNotOpened;
    }
    if (read == 0) return ModemError::Timeout;
    answerLength_ = static_cast<std::size_t>(read);
    TraceFrame("at<", std::span(answer_).first(answerLength_));
    return Accepts(expect) ? ModemError::None : ModemError::InvalidAnswer;
}

bool CModemAtClient::Accepts(Expect expect) {
    const std::string_view answer(reinterpret_cast<const char*>(answer_.data()), answerLength_);
    // Every accepted answer is longer than 4 bytes and framed by CR LF at both ends, so a bare CR
    // LF CR LF is rejected.
    if (answer.size() <= 4 || !answer.starts_with(kCrLf) || !answer.ends_with(kCrLf)) return false;
    switch (expect) {
        case Expect::Ok: return answer == kOk;
        case Expect::OkOrError: return answer == kOk || answer == kError;
        case Expect::Connect: break;
    }
    if (answer.size() < kMinConnectAnswer || answer.substr(2, kConnect.size()) != kConnect) return false;
    // The speed is the decimal number at the start of the text after "CONNECT ".
    std::uint64_t speed = 0;
    std::size_t digits = 0;
    // Digits are read from offset 10 up to the first non-digit: CR LF CONNECT 9600 CR LF gives
    // 9600, and any text after the number is ignored.
    for (char c : answer.substr(kSpeedOffset)) {
        if (c < '0' || c > '9') break;
        speed = speed * 10 + static_cast<unsigned>(c - '0');
        // Checked after each digit, so the 64-bit value cannot overflow on a long digit run and
        // any accepted speed fits in 32 bits.
        if (speed > kMaxConnectSpeed) return false;
        ++digits;
    }
    if (digits == 0 || speed == 0) return false;  // a CONNECT without a speed is no connection
    connectSpeed_ = static_cast<std::uint32_t>(speed);
    return true;
}

}  // namespace trv
