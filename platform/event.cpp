#include "platform/event.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/monotonic_clock.h"

namespace trv {

CEvent::CEvent(bool initiallySet) : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    // Without an eventfd no wait in the program could be cancelled; there is no sane way on.
    if (fd_ < 0) std::abort();
    if (initiallySet) Set();
}

CEvent::~CEvent() { close(fd_); }

void CEvent::Set() {
    const std::uint64_t one = 1;
    // EAGAIN only when the counter is near overflow, i.e. the event is set anyway.
    [[maybe_unused]] ssize_t n = write(fd_, &one, sizeof one);
}

void CEvent::Reset() {
    std::uint64_t value = 0;
    [[maybe_unused]] ssize_t n = read(fd_, &value, sizeof value);
}

bool CEvent::IsSet() const { return Wait(std::chrono::milliseconds(0)); }

bool CEvent::Wait(std::chrono::milliseconds timeout) const {
    const CEvent* self = this;
    return WaitForAnyEvent(std::span<const CEvent* const>(&self, 1), timeout) == 0;
}

int WaitForAnyEvent(std::span<const CEvent* const> events, std::chrono::milliseconds timeout) {
    std::vector<pollfd> fds;
    fds.reserve(events.size());
    for (const CEvent* e : events) fds.push_back(pollfd{e->Fd(), POLLIN, 0});
    const Deadline deadline(timeout);
    for (;;) {
        const int rc = poll(fds.data(), fds.size(), deadline.RemainingForPoll());
        if (rc < 0 && errno == EINTR) continue;
        if (rc <= 0) return -1;
        for (std::size_t i = 0; i < fds.size(); ++i)
            if (fds[i].revents & POLLIN) return static_cast<int>(i);
        // A descriptor that is closed or in error never becomes readable: polling it again would
        // spin. Nothing was set.
        for (const pollfd& fd : fds)
            if (fd.revents & (POLLNVAL | POLLERR)) return -1;
    }
}

}  // namespace trv
