#include "app/command_line/console.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace trv {
namespace {

void WriteAll(std::string_view text, int fd) {
    while (!text.empty()) {
        const ssize_t n = write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        // The reader went away (`| head`). The SIGPIPE of the failed write is directed at the
        // writing thread, where the signal watch does not see it; sent to the process, it stops
        // the run as SIGTERM does (and ends the process where no watch is set up).
        if (n < 0 && errno == EPIPE) kill(getpid(), SIGPIPE);
        if (n <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace

void CConsole::ShowProgressOf(std::function<SOperationProgress()> progress) {
    if (timer_.joinable()) return;
    progress_ = std::move(progress);
    timer_ = std::thread(&CConsole::TimerMain, this);
}

CConsole::~CConsole() {
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (timer_.joinable()) timer_.join();
}

CConsole::CConsole() : transcriptFd_(STDOUT_FILENO) {}

void CConsole::Write(std::string_view text) {
    std::lock_guard guard(lock_);
    WriteAll(text, transcriptFd_);
}

void CConsole::TranscriptToStandardError() {
    std::lock_guard guard(lock_);
    transcriptFd_ = STDERR_FILENO;
}

void CConsole::Error(std::string_view text) {
    std::lock_guard guard(lock_);
    WriteAll(text, STDERR_FILENO);
}

void CConsole::Line(std::string_view text) {
    std::lock_guard guard(lock_);
    WriteAll(text, transcriptFd_);
    WriteAll("\n", transcriptFd_);
}

void CConsole::TransferBegin() {
    {
        std::lock_guard guard(lock_);
        transferring_ = true;
        // The file's line already shows where it starts.
        if (progress_) {
            const SOperationProgress p = progress_();
            shownPercent_ = FilePercent(p.currentDone, p.currentSize);
        }
    }
    wake_.notify_all();
}

void CConsole::TransferEnd() {
    // Under the lock: once this returns, the timer writes nothing more for this file.
    std::lock_guard guard(lock_);
    transferring_ = false;
}

void CConsole::TimerMain() {
    std::unique_lock guard(lock_);
    while (!stopping_) {
        if (!transferring_) {
            wake_.wait(guard, [this] { return transferring_ || stopping_; });
            continue;
        }
        wake_.wait_for(guard, std::chrono::milliseconds(100), [this] { return stopping_ || !transferring_; });
        if (stopping_ || !transferring_) continue;
        const SOperationProgress p = progress_();
        // Only a change is written: in a log (cron, a pipe) every rewrite stays, so an unchanged
        // percentage would only add noise.
        const unsigned percent = FilePercent(p.currentDone, p.currentSize);
        if (percent == shownPercent_) continue;
        shownPercent_ = percent;
        char text[16];
        const int n = std::snprintf(text, sizeof text, " %u%%", percent);
        WriteAll(std::string(text, static_cast<std::size_t>(n)) + std::string(static_cast<std::size_t>(n), '\b'),
                 transcriptFd_);
    }
}

}  // namespace trv
