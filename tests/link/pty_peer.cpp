/*
 * Helpers for the link tests: hex text to bytes and back, a Modbus CRC computed bit by bit, a
 * polling wait, a pseudo-terminal pair whose master side plays the device, and a thread that plays
 * scripted exchanges on that master side. CPtyPair owns both descriptors and closes them when
 * destroyed. CScriptedPeer borrows a pair that must outlive it. Its constructor starts the thread
 * that plays the steps, and its destructor sets the stop event and joins that thread. The thread
 * records each request and its arrival time under a mutex, which Requests, RequestTimes and
 * WaitDone read from the test's thread.
 */
#include "tests/link/pty_peer.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace trv::test {

// Splits the text on whitespace and parses each word in base 16, keeping the low byte; "10 03"
// gives {0x10, 0x03}, and std::stoul throws on a word that is not hex.
Bytes Hex(const std::string& text) {
    Bytes bytes;
    std::istringstream in(text);
    std::string word;
    while (in >> word) bytes.push_back(static_cast<std::uint8_t>(std::stoul(word, nullptr, 16)));
    return bytes;
}

std::string ToHex(const Bytes& bytes) {
    std::string text;
    // Room for two hex digits and the terminating zero.
    char buf[4];
    for (std::uint8_t b : bytes) {
        std::snprintf(buf, sizeof buf, "%02x", b);
        if (!text.empty()) text += ' ';
        text += buf;
    }
    return text;
}

// Reflected CRC-16: it starts at 0xFFFF, takes each byte low bit first, and folds in 0xA001
// whenever the bit shifted out of the register differs from the data bit.
std::uint16_t BitwiseCrc16(const Bytes& bytes) {
    std::uint16_t crc = 0xFFFF;
    for (std::uint8_t b : bytes) {
        for (int bit = 0; bit < 8; ++bit) {
            const bool mix = ((crc ^ (b >> bit)) & 1) != 0;
            crc >>= 1;
            if (mix) crc ^= 0xA001;
        }
    }
    return crc;
}

Bytes WithCrc(Bytes bytes) {
    const std::uint16_t crc = BitwiseCrc16(bytes);
    // The low byte goes first, as Modbus frames carry their CRC.
    bytes.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(crc >> 8));
    return bytes;
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        // A poll with no descriptors only sleeps for about one millisecond between checks.
        poll(nullptr, 0, 1);
    }
    return true;
}

CPtyPair::CPtyPair() {
    termios raw{};
    // Raw mode with CLOCAL and CREAD lets the port open and receive without modem-control lines;
    // these settings and the speed are applied to the slave when openpty creates the pair.
    cfmakeraw(&raw);
    raw.c_cflag |= CLOCAL | CREAD;
    cfsetspeed(&raw, B38400);
    char name[256] = {};
    if (openpty(&master_, &slave_, name, &raw, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    slavePath_ = name;
    // The master is non-blocking, so Send and Receive see EAGAIN and wait in poll instead of
    // hanging in write or read.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    // FD_CLOEXEC keeps both descriptors out of any child process, such as a simulator started by a
    // test.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
}

CPtyPair::~CPtyPair() {
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
}

// Writes until every byte is out, because a write may take only part of the buffer; on EAGAIN or
// EINTR it waits up to 100 ms for room, and on any other error it returns with the rest unsent.
void CPtyPair::Send(const Bytes& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t r = write(master_, bytes.data() + done, bytes.size() - done);
        if (r > 0) {
            done += static_cast<std::size_t>(r);
        } else if (errno == EAGAIN || errno == EINTR) {
            pollfd p{master_, POLLOUT, 0};
            poll(&p, 1, 100);
        } else {
            return;
        }
    }
}

Bytes CPtyPair::Receive(std::size_t n, std::chrono::milliseconds timeout) {
    Bytes bytes(n);
    std::size_t got = 0;
    const auto end = std::chrono::steady_clock::now() + timeout;
    // The time left is computed again on each pass, so a poll that times out or fails just leads
    // to the check that ends the loop; the result is then cut to the bytes actually read.
    while (got < n) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        const ssize_t r = read(master_, bytes.data() + got, n - got);
        if (r > 0) got += static_cast<std::size_t>(r);
        else if (r < 0 && errno != EAGAIN && errno != EINTR) break;
    }
    bytes.resize(got);
    return bytes;
}

int CPtyPair::PendingForPort() const {
    int n = 0;
    // FIONREAD on the slave counts the bytes queued for the port to read; if the ioctl fails, n
    // stays 0.
    ioctl(slave_, FIONREAD, &n);
    return n;
}

void CPtyPair::HangUp() {
    // Closing the master is what the slave side sees as a hang-up; setting it to -1 keeps the
    // destructor from closing it a second time.
    if (master_ >= 0) close(master_);
    master_ = -1;
}

CScriptedPeer::CScriptedPeer(CPtyPair& pair, std::vector<SPeerStep> steps)
    : pair_(pair), steps_(std::move(steps)), thread_([this] { Run(); }) {}

CScriptedPeer::~CScriptedPeer() {
    // Setting stop_ wakes Run from its poll on stop_'s descriptor or from its event waits, so the
    // join cannot block forever.
    stop_.Set();
    thread_.join();
}

void CScriptedPeer::Run() {
    for (const SPeerStep& step : steps_) {
        Bytes request;
        // A step with requestLength 0 skips this loop and goes straight to its answer.
        while (request.size() < step.requestLength && !stop_.IsSet()) {
            pollfd p[2] = {{pair_.MasterFd(), POLLIN, 0}, {stop_.Fd(), POLLIN, 0}};
            // A poll failure or a stop leaves the request short, and the check below then ends the
            // whole script.
            if (poll(p, 2, -1) <= 0 || (p[1].revents & POLLIN)) break;
            Bytes chunk(step.requestLength - request.size());
            const ssize_t r = read(pair_.MasterFd(), chunk.data(), chunk.size());
            if (r > 0) request.insert(request.end(), chunk.begin(), chunk.begin() + r);
        }
        if (request.size() < step.requestLength) break;
        {
            std::lock_guard guard(lock_);
            requests_.push_back(request);
            times_.push_back(std::chrono::steady_clock::now());
        }
        changed_.notify_all();
        if (step.gate != nullptr) {
            const CEvent* events[] = {step.gate, &stop_};
            // Any result other than 0, the gate's position in the list, ends the script without
            // answering.
            if (WaitForAnyEvent(events, std::chrono::milliseconds(-1)) != 0) break;
        }
        if (step.delay.count() > 0) {
            const CEvent* events[] = {&stop_};
            // With only stop_ in the list, 0 means the stop came during the delay.
            if (WaitForAnyEvent(events, step.delay) == 0) break;
        }
        if (step.hangUp) {
            pair_.HangUp();
            // The master is closed after a hang-up, so no later step could be played.
            break;
        }
        if (!step.reply.empty()) pair_.Send(step.reply);
    }
    // done_ is set even when the script ended early, so WaitDone also returns true after a stop or
    // a hang-up.
    std::lock_guard guard(lock_);
    done_ = true;
    changed_.notify_all();
}

std::vector<Bytes> CScriptedPeer::Requests() const {
    std::lock_guard guard(lock_);
    return requests_;
}

std::vector<std::chrono::steady_clock::time_point> CScriptedPeer::RequestTimes() const {
    std::lock_guard guard(lock_);
    return times_;
}

bool CScriptedPeer::WaitDone(std::chrono::milliseconds timeout) const {
    std::unique_lock guard(lock_);
    // The predicate guards against spurious wake-ups, and wait_for returns done_'s value once the
    // time-out passes.
    return changed_.wait_for(guard, timeout, [this] { return done_; });
}

}  // namespace trv::test
