/*
 * Writes a device action's output. Result lines go to standard output, and messages and a
 * throttled progress line go to standard error. In JSON mode, members are collected and written as
 * one document when the action finishes. One mutex guards the progress state, the first error and
 * the collected members, so several threads can report at once. WriteErr expects its caller to
 * hold that mutex. Finish writes the document at most once, and Fail is Error followed by Finish.
 */
#include "app/command_line/device/report.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string_view>

namespace trv {
namespace {

// The least gap between two progress redraws; 200 ms allows at most five a second.
constexpr long long kProgressIntervalMs = 200;

// Writes all of the text unless the stream is closed: a lost line must not end the run.
void WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = write(fd, text.data(), text.size());
        // A write interrupted by a signal is retried. An error or a zero-byte write drops the rest
        // of the text, and a partial write goes on with the remainder.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

long long NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

CDeviceReport::CDeviceReport(std::string action, bool json)
    : action_(std::move(action)), json_(json), terminal_(isatty(STDERR_FILENO) == 1) {}

// The destructor clears a progress line that is still shown, so that nothing later is printed
// after it.
CDeviceReport::~CDeviceReport() { ClearProgress(); }

void CDeviceReport::WriteErr(const std::string& text) {
    // Under the lock: a message takes the place of the progress line, which is drawn again later.
    if (progressShown_) {
        // "\r" returns to the start of the line and "\033[K" erases to its end, which removes the
        // progress text.
        WriteAll(STDERR_FILENO, "\r\033[K");
        progressShown_ = false;
    }
    WriteAll(STDERR_FILENO, text);
}

void CDeviceReport::Message(const std::string& text) {
    std::lock_guard guard(lock_);
    WriteErr(text + "\n");
}

void CDeviceReport::Line(const std::string& text) {
    if (json_) return;
    std::lock_guard guard(lock_);
    WriteAll(STDOUT_FILENO, text + "\n");
}

void CDeviceReport::Set(std::string key, CJson value) {
    if (!json_) return;
    std::lock_guard guard(lock_);
    facts_.emplace_back(std::move(key), std::move(value));
}

void CDeviceReport::Progress(const std::string& text) {
    if (!terminal_) return;
    std::lock_guard guard(lock_);
    const long long now = NowMs();
    // The first progress text is drawn at once. After that, a text that comes within 200 ms of the
    // last drawn one is dropped, not queued.
    if (progressShown_ && now - lastProgressMs_ < kProgressIntervalMs) return;
    lastProgressMs_ = now;
    WriteAll(STDERR_FILENO, "\r" + text + "\033[K");
    progressShown_ = true;
}

void CDeviceReport::ClearProgress() {
    std::lock_guard guard(lock_);
    if (!progressShown_) return;
    WriteAll(STDERR_FILENO, "\r\033[K");
    progressShown_ = false;
}

EExitCode CDeviceReport::Finish(EExitCode code) {
    // ClearProgress takes the mutex itself, so it runs before the guard; std::mutex is not
    // recursive.
    ClearProgress();
    std::lock_guard guard(lock_);
    // finished_ makes a second Finish return its code without writing another document.
    if (json_ && !finished_) {
        CJson document = CJson::Object();
        document.Set("action", action_);
        document.Set("ok", code == EExitCode::Success);
        document.Set("exit_code", ToExitStatus(code));
        if (error_) document.Set("error", *error_);
        for (auto& [key, value] : facts_) document.Set(key, std::move(value));
        facts_.clear();
        WriteAll(STDOUT_FILENO, document.Text());
    }
    finished_ = true;
    return code;
}

void CDeviceReport::Error(const std::string& message) {
    Message(message);
    SetError(message);
}

void CDeviceReport::SetError(const std::string& message) {
    std::lock_guard guard(lock_);
    if (!error_) error_ = message;
}

EExitCode CDeviceReport::Fail(EExitCode code, const std::string& message) {
    Error(message);
    return Finish(code);
}

}  // namespace trv
