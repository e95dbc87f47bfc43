/*
 * Plays a modem in command mode over the received bytes. Command collects characters into line_
 * while not in data mode and runs Execute at each CR. It stops right after a CONNECT, so the
 * caller hands the remaining bytes to the device. Escape, HangUp and LoseCarrier each leave data
 * mode and clear the line. LoseCarrier also sets farEndGone_, after which every dial answers NO
 * CARRIER.
 */
#include "sim/modem.h"

#include <algorithm>
#include <cctype>

namespace trv::sim {
namespace {

const std::string kOk = "\r\nOK\r\n";
const std::string kError = "\r\nERROR\r\n";
const std::string kNoCarrier = "\r\nNO CARRIER\r\n";

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// Whether ch may follow the line so far: anything after "AT", "T" after "A", "+" after "+".
bool StartsCommand(const std::string& line, char ch) {
    const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (line.empty()) return up == 'A' || ch == '+';
    // The line is "A", so only a T may follow.
    if (line.size() == 1 && line[0] != '+') return up == 'T';
    if (line[0] == '+') return ch == '+';
    return ch != '\n';
}

bool AllDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

}  // namespace

std::string Modem::Command(std::span<const std::uint8_t> bytes, std::size_t& consumed) {
    std::string answer;
    consumed = 0;
    while (consumed < bytes.size() && !dataMode_) {
        const char ch = static_cast<char>(bytes[consumed++]);
        if (ch == '\r') {
            answer += Execute(line_);
            line_.clear();
        } else if (StartsCommand(line_, ch)) {
            // A line longer than 256 characters keeps its start and drops the rest, and is still
            // ended by CR.
            if (line_.size() < kMaxLine) line_ += ch;
            // The escape needs no CR; in command mode it changes nothing and is acknowledged.
            if (line_ == "+++") {
                answer += kOk;
                line_.clear();
            }
        } else {
            // Noise: a command begins only with "AT" (or the escape with "+").
            line_.clear();
            // The rejected character may start a new command itself: in "AAT" the second A begins
            // the line.
            if (StartsCommand(line_, ch)) line_ += ch;
        }
    }
    return answer;
}

std::string Modem::Execute(const std::string& line) {
    const std::string command = Upper(line);
    // A line of only "+" or "++" at CR gets no answer.
    if (command.rfind("AT", 0) != 0) return {};
    if (command == "AT" || command == "ATH" || command == "ATH0") return kOk;
    if (command.rfind("AT+IPR=", 0) == 0) {
        const std::string rate = command.substr(7);
        // "AT+IPR=115200" gets OK; seven digits or any non-digit get ERROR.
        return AllDigits(rate) && rate.size() <= 6 ? kOk : kError;
    }
    if (command.rfind("ATD", 0) == 0) {
        // A bare "ATD" without a number fails like a dial after the far end went away.
        if (line.size() == 3 || farEndGone_) return kNoCarrier;
        dataMode_ = true;
        // Setting data mode ends the loop in Command, so consumed marks where the device's bytes
        // begin.
        return "\r\nCONNECT " + std::to_string(connectSpeed_) + "\r\n";
    }
    return kError;
}

std::string Modem::Escape() {
    dataMode_ = false;
    line_.clear();
    return kOk;
}

std::string Modem::LoseCarrier() {
    HangUp();
    farEndGone_ = true;
    return kNoCarrier;
}

void Modem::HangUp() {
    dataMode_ = false;
    line_.clear();
}

}  // namespace trv::sim
