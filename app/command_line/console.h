#pragma once
// The console of a command-line run: every text goes to standard output (only the reason a
// command line was refused goes to standard error), unbuffered, one writer at a time; a run
// whose standard output carries a JSON document moves its transcript to standard error. While a
// card file is read, a timer rewrites the file's percentage in place every 100 ms (the percentage
// text followed by as many backspaces) when it has changed, so a long file shows it moving.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>

#include "operations/copy_files_folders_operation.h"

namespace trv {

class CConsole : public ICopyConsole {
public:
    CConsole();
    ~CConsole() override;

    // Starts the percentage timer; progress reads the current file's done and size.
    void ShowProgressOf(std::function<SOperationProgress()> progress);

    void Write(std::string_view text) override;
    void TransferBegin() override;
    void TransferEnd() override;
    // Writes the text and a line end.
    void Line(std::string_view text);
    // Writes the text to standard error: why a command line was refused.
    void Error(std::string_view text);
    // From now on Write, Line and the percentage go to standard error, so that standard output
    // holds nothing but the document a run prints at its end.
    void TranscriptToStandardError();

private:
    void TimerMain();

    std::function<SOperationProgress()> progress_;
    int transcriptFd_;  // standard output unless moved
    std::mutex lock_;
    std::condition_variable wake_;
    bool transferring_ = false;
    unsigned shownPercent_ = 0;  // the current file's percentage last written
    bool stopping_ = false;
    std::thread timer_;
};

}  // namespace trv
