/*
 * Implements a small Modbus RTU master on a raw, non-blocking terminal descriptor, together with
 * the CRC, framing and hex helpers it uses. Read, Write and Card build a request body and pass it
 * to Transact, which sends it through Frame and then reads the reply with ReadAnswer. ReadAnswer
 * reads a five-byte head and uses the length announced there to read the rest. Every read goes
 * through ReadExactly, which polls against a deadline, so a silent device gives a short result
 * instead of blocking. Read, Write and Card then check the CRC with Valid and compare the echoed
 * fields before they report values, an exception code or -1.
 */
#include "tests/sim/mini_master.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>

namespace trv::test {
namespace {

using Clock = std::chrono::steady_clock;

// Rounds up, so a remainder of 0.3 ms still polls for 1 ms instead of 0. It returns 0 rather than
// a negative number, because poll treats a negative time-out as waiting forever.
int Left(Clock::time_point deadline) {
    const auto ms = std::chrono::ceil<milliseconds>(deadline - Clock::now()).count();
    return ms < 0 ? 0 : static_cast<int>(ms);
}

// Five bytes is the shortest answer, an exception. The last two bytes are the CRC with the low
// byte first, and they must equal the CRC of everything before them.
bool Valid(const Bytes& answer) {
    return answer.size() >= 5 && ModbusCrc(Bytes(answer.begin(), answer.end() - 2)) ==
                                     (answer[answer.size() - 2] | (answer[answer.size() - 1] << 8));
}

}  // namespace

std::uint16_t ModbusCrc(const Bytes& bytes) {
    std::uint16_t crc = 0xFFFF;
    for (std::uint8_t b : bytes) {
        crc ^= b;
        // Reflected CRC: each bit is shifted out to the right, and when the bit that fell out is 1
        // the polynomial is XORed in.
        for (int i = 0; i < 8; ++i) crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
    }
    return crc;
}

Bytes Answer(const Bytes& body) {
    Bytes frame = body;
    const std::uint16_t crc = ModbusCrc(body);
    // The low byte goes first, matching what Valid expects on receive.
    frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<std::uint8_t>(crc >> 8));
    return frame;
}

Bytes Frame(const Bytes& body, bool pad) {
    Bytes frame = Answer(body);
    // Only even lengths get the extra zero. A 6-byte read body plus the CRC is 8 bytes and is sent
    // as 9; {slave, 0x11} plus the CRC is 4 bytes and is sent as 5. Odd lengths go out unchanged.
    if (pad && frame.size() % 2 == 0) frame.push_back(0);
    return frame;
}

Bytes FromHex(const std::string& hex) {
    Bytes out;
    unsigned v = 0;
    int n = 0;
    // %2x reads at most two hex digits and skips leading blanks, and %n reports how many
    // characters were consumed, so "0a ff" gives {0x0a, 0xff}. A character that is not hex is
    // stepped over one at a time.
    for (std::size_t i = 0; i < hex.size(); i += static_cast<std::size_t>(n > 0 ? n : 1))
        if (std::sscanf(hex.c_str() + i, "%2x%n", &v, &n) == 1) out.push_back(static_cast<std::uint8_t>(v));
        else n = 1;
    return out;
}

std::string ToHex(const Bytes& bytes) {
    std::string out;
    char two[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The first byte has no leading space; two[4] holds a space, two digits and the
        // terminator.
        std::snprintf(two, sizeof two, i ? " %02x" : "%02x", bytes[i]);
        out += two;
    }
    return out;
}

MiniMaster::MiniMaster(const std::string& path) {
    // Reads never block: all waiting is done by poll in ReadExactly.
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return;
    termios tio{};
    // Raw mode turns off CR translation and software flow control, so bytes such as 0x0D or 0x11
    // pass through unchanged.
    if (::tcgetattr(fd_, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(fd_, TCSANOW, &tio);
    }
    ::tcflush(fd_, TCIOFLUSH);
}

MiniMaster::~MiniMaster() {
    if (fd_ >= 0) ::close(fd_);
}

bool MiniMaster::Send(const Bytes& bytes) {
    // A short write counts as a failure.
    return ::write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

Bytes MiniMaster::ReadExactly(std::size_t n, milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    Bytes out;
    while (out.size() < n) {
        pollfd p{fd_, POLLIN, 0};
        // Stops on time-out, on a poll error, or on an event other than incoming data, such as a
        // hang-up.
        if (::poll(&p, 1, Left(deadline)) <= 0 || !(p.revents & POLLIN)) break;
        std::uint8_t buffer[512];
        // Never reads more than is still missing, so the bytes of a following answer stay in the
        // terminal.
        const ssize_t got = ::read(fd_, buffer, std::min(sizeof buffer, n - out.size()));
        if (got <= 0) break;
        out.insert(out.end(), buffer, buffer + got);
    }
    return out;
}

Bytes MiniMaster::ReadAnswer(milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    // Five bytes is a complete exception answer; for any other answer it is enough to include the
    // function and the count bytes.
    Bytes answer = ReadExactly(5, timeout);
    if (answer.size() < 5 || (answer[1] & 0x80)) return answer;
    std::size_t length = 0;
    switch (answer[1]) {
        // For example, reading one register gives count 2, so the length is 7: address, function,
        // count, two data bytes and two CRC bytes.
        case 0x03: case 0x11: length = 5u + answer[2]; break;
        case 0x10: length = 8; break;
        // Function 0x47 carries a sub-function before its count, so the layout is address,
        // function, sub, count, data and CRC, giving 6 plus the count.
        case 0x47: length = 6u + answer[3]; break;
        default: return answer;
    }
    // Uses the time still left on the one shared deadline, so the whole answer stays within the
    // time-out.
    const Bytes rest = ReadExactly(length - 5, milliseconds(Left(deadline)));
    answer.insert(answer.end(), rest.begin(), rest.end());
    return answer;
}

std::string MiniMaster::ReadModemAnswer(milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    std::string text;
    while (Left(deadline) > 0) {
        const Bytes b = ReadExactly(1, milliseconds(Left(deadline)));
        if (b.empty()) break;
        text += static_cast<char>(b[0]);
        // Requiring more than 4 characters keeps the leading "\r\n" of "\r\nOK\r\n", or a bare
        // "\r\n\r\n", from ending the read.
        if (text.size() > 4 && text.compare(text.size() - 2, 2, "\r\n") == 0) break;
    }
    return text;
}

bool MiniMaster::Quiet(milliseconds time) {
    // A byte that does arrive is consumed and lost.
    return ReadExactly(1, time).empty();
}

Bytes MiniMaster::Transact(const Bytes& body, bool pad, milliseconds timeout) {
    if (!Send(Frame(body, pad))) return {};
    return ReadAnswer(timeout);
}

RegisterResult MiniMaster::Read(std::uint8_t slave, std::uint16_t first, std::uint16_t count) {
    const Bytes a = Transact({slave, 0x03, static_cast<std::uint8_t>(first >> 8), static_cast<std::uint8_t>(first),
                              static_cast<std::uint8_t>(count >> 8), static_cast<std::uint8_t>(count)});
    RegisterResult r;
    if (!Valid(a)) {
        r.exception = -1;
    } else if (a[1] == 0x83) {
        r.exception = a[2];
    } else if (a[1] != 0x03 || a[2] != 2 * count) {
        r.exception = -1;
    } else {
        // Each register arrives with its high byte first.
        for (std::size_t i = 0; i < count; ++i) r.values.push_back(static_cast<std::uint16_t>((a[3 + 2 * i] << 8) | a[4 + 2 * i]));
    }
    return r;
}

int MiniMaster::Write(std::uint8_t slave, std::uint16_t first, const std::vector<std::uint16_t>& values) {
    Bytes body = {slave, 0x10, static_cast<std::uint8_t>(first >> 8), static_cast<std::uint8_t>(first),
                  static_cast<std::uint8_t>(values.size() >> 8), static_cast<std::uint8_t>(values.size()),
                  static_cast<std::uint8_t>(2 * values.size())};
    for (std::uint16_t v : values) {
        body.push_back(static_cast<std::uint8_t>(v >> 8));
        body.push_back(static_cast<std::uint8_t>(v));
    }
    const Bytes a = Transact(body);
    if (!Valid(a)) return -1;
    if (a[1] == 0x90) return a[2];
    // A normal 0x10 answer echoes the address, function, first register and count (6 bytes),
    // followed by the CRC, for 8 bytes in all.
    if (a.size() != 8 || !std::equal(a.begin(), a.begin() + 6, body.begin())) return -1;
    return 0;
}

std::optional<Bytes> MiniMaster::Card(std::uint8_t slave, std::uint8_t sub, const Bytes& data, int* exception) {
    Bytes body = {slave, 0x47, sub, static_cast<std::uint8_t>(data.size())};
    body.insert(body.end(), data.begin(), data.end());
    const Bytes a = Transact(body);
    // Set to -1 first, so every failure path leaves that value unless an exception or success
    // overwrites it.
    if (exception) *exception = -1;
    if (!Valid(a)) return std::nullopt;
    if (a[1] == 0xC7) {
        if (exception) *exception = a[2];
        return std::nullopt;
    }
    // The sub-function must be echoed and the length must be 6 plus the announced count.
    if (a[1] != 0x47 || a[2] != sub || a.size() != 6u + a[3]) return std::nullopt;
    if (exception) *exception = 0;
    // Returns only the data between the count byte and the CRC.
    return Bytes(a.begin() + 4, a.end() - 2);
}

}  // namespace trv::test
