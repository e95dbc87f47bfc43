#pragma once
// What a device action tells its caller. Results go to standard output: lines of text, or with
// --json one JSON document written when the action ends, which also carries the exit status and,
// on failure, the message. Messages (connection steps, errors) go to standard error, so a script
// that reads standard output gets only results. On a terminal, standard error also shows a
// progress line that is rewritten in place; a log or a pipe gets no progress.

#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/command_line/device/json.h"
#include "app/exit_codes.h"

namespace trv {

class CDeviceReport {
public:
    CDeviceReport(std::string action, bool json);
    ~CDeviceReport();
    CDeviceReport(const CDeviceReport&) = delete;
    CDeviceReport& operator=(const CDeviceReport&) = delete;

    bool Json() const { return json_; }

    // A line on standard error. Any thread.
    void Message(const std::string& text);
    // A result line on standard output (text mode only).
    void Line(const std::string& text);
    // A member of the JSON document (JSON mode only; the text mode ignores it).
    void Set(std::string key, CJson value);

    // The progress line on a terminal. Any thread; drawn at most five times a second.
    void Progress(const std::string& text);
    void ClearProgress();

    // Ends the action with this status: in JSON mode the document is written now. Returns the
    // exit status.
    EExitCode Finish(EExitCode code);
    // A failure of a part of the action: the message on standard error; the first one is the
    // document's "error".
    void Error(const std::string& message);
    // The document's "error" alone (the first one counts), for a message the action has shown
    // already.
    void SetError(const std::string& message);
    // Ends the action with a failure: Error, then Finish.
    EExitCode Fail(EExitCode code, const std::string& message);

private:
    void WriteErr(const std::string& text);

    const std::string action_;
    const bool json_;
    const bool terminal_;
    std::mutex lock_;
    bool progressShown_ = false;
    long long lastProgressMs_ = 0;
    std::optional<std::string> error_;
    std::vector<std::pair<std::string, CJson>> facts_;
    bool finished_ = false;
};

}  // namespace trv
