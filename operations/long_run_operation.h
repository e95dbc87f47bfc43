#pragma once
// CLongRunOperation: the base of every action that may take longer than a moment (a device
// request, a card copy, an archive tool). It runs on one worker thread, can be stopped from any
// thread at any time through its stop event, and reports its result when it ends.
//
// Progress and questions have one shape for every operation (operation_progress.h,
// operation_questions.h); operation_runner.h runs an operation on a worker thread and lets a
// front end watch it.
//
// Run(stopEvent) is called once, on the worker thread. With a null stop event the operation uses
// one of its own, which exists from construction on, so that a Cancel() that comes before Run()
// is never lost; nor is one that comes while Start() switches to a given event. Run() returns false when it found the stop event set; the failures of single
// steps are reported through each operation's own results.

#include <atomic>
#include <memory>
#include <mutex>

#include "operations/operation_progress.h"
#include "platform/event.h"

namespace trv {

class IOperationQuestions;

class CLongRunOperation {
public:
    CLongRunOperation() = default;
    virtual ~CLongRunOperation() = default;
    CLongRunOperation(const CLongRunOperation&) = delete;
    CLongRunOperation& operator=(const CLongRunOperation&) = delete;

    // Keeps the given stop event (not owned); with null the operation's own event is used.
    virtual void Start(CEvent* stopEvent);
    // Each concrete operation begins by calling Start with its argument.
    virtual bool Run(CEvent* stopEvent) = 0;
    // Sets the stop event. Safe from any thread, before, during or after Run.
    virtual void Cancel();

    // Called by the runner on the worker thread once Run has returned, to keep what is known only
    // there (a device operation keeps the session's outcome).
    virtual void RunEnded() {}

    bool IsStopped() const { return StopEvent().IsSet(); }
    const CEvent& StopEvent() const { return *stopEvent_.load(); }
    CEvent& StopEvent() { return *stopEvent_.load(); }

    // The latest progress; safe from any thread.
    SOperationProgress Progress() const { return progress_.Snapshot(); }
    // Told of every progress change on the worker thread; set it before the run. It must not
    // block: the worker waits for it.
    void SetProgressListener(COperationProgress::Listener listener) {
        progress_.SetListener(std::move(listener));
    }

    // Who answers the operation's questions; set before the run. Without one the operation asks
    // nothing and takes the answer its options give.
    void SetQuestions(IOperationQuestions* questions) { questions_ = questions; }

protected:
    COperationProgress& ProgressState() { return progress_; }
    IOperationQuestions* Questions() const { return questions_; }

private:
    COperationProgress progress_;
    IOperationQuestions* questions_ = nullptr;
    CEvent ownStopEvent_;
    std::atomic<CEvent*> stopEvent_{&ownStopEvent_};
    std::mutex switchLock_;  // orders Start's switch of stopEvent_ with Cancel
    bool cancelled_ = false;  // guarded by switchLock_
};

}  // namespace trv
