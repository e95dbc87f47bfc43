#include "fuzz/answer_peer.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "fuzz/fuzz_support.h"

namespace trv::fuzz {
namespace {

// Generous: the machine may be loaded, and a request that never comes is a fault of the harness.
constexpr auto kRequestWait = std::chrono::seconds(30);

}  // namespace

CAnswerPeer::CAnswerPeer() {
    termios raw{};
    cfmakeraw(&raw);
    raw.c_cflag |= CLOCAL | CREAD;
    char name[256] = {};
    FUZZ_CHECK(openpty(&master_, &slave_, name, &raw, nullptr) == 0);
    path_ = name;
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    thread_ = std::thread([this] { Run(); });
}

CAnswerPeer::~CAnswerPeer() {
    stop_.Set();
    thread_.join();
    close(master_);
    close(slave_);
}

void CAnswerPeer::Arm(std::size_t requestLength, std::vector<std::uint8_t> answer) {
    std::lock_guard guard(lock_);
    armed_ = true;
    requestLength_ = requestLength;
    received_ = 0;
    answer_ = std::move(answer);
}

bool CAnswerPeer::WaitAnswered() {
    std::unique_lock guard(lock_);
    const bool answered = answered_.wait_for(guard, kRequestWait, [this] { return !armed_; });
    armed_ = false;
    return answered;
}

void CAnswerPeer::Run() {
    std::uint8_t buffer[512];
    for (;;) {
        pollfd p[2] = {{master_, POLLIN, 0}, {stop_.Fd(), POLLIN, 0}};
        if (poll(p, 2, -1) < 0 && errno != EINTR) return;
        if (p[1].revents & POLLIN) return;
        if (!(p[0].revents & POLLIN)) continue;
        const ssize_t r = read(master_, buffer, sizeof buffer);
        if (r > 0) Take(buffer, static_cast<std::size_t>(r));
    }
}

// Bytes that arrive while nothing is armed are left-overs of an earlier exchange; the client
// discards the line before every request, so they cannot belong to the next one.
void CAnswerPeer::Take(const std::uint8_t*, std::size_t count) {
    std::vector<std::uint8_t> answer;
    {
        std::lock_guard guard(lock_);
        if (!armed_) return;
        received_ += count;
        if (received_ < requestLength_) return;
        answer = answer_;
    }
    Send(answer);
    {
        std::lock_guard guard(lock_);
        armed_ = false;
    }
    answered_.notify_all();
}

void CAnswerPeer::Send(const std::vector<std::uint8_t>& bytes) const {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t r = write(master_, bytes.data() + done, bytes.size() - done);
        if (r > 0) {
            done += static_cast<std::size_t>(r);
        } else if (r < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{master_, POLLOUT, 0};
            poll(&p, 1, 100);
        } else {
            return;
        }
    }
}

}  // namespace trv::fuzz
