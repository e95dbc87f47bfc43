#pragma once
// CLongRunOperation: the base of every action that may take longer than a moment (a device
// request, a card copy, an archive tool). It runs on one worker thread, can be stopped from any
// thread at any time through its stop event, and reports its result when it ends.
//
// Run(stopEvent) is called once, on the worker thread. With a null stop event the operation uses
// one of its own, which exists from construction on, so that a Cancel() that comes before Run()
// is never lost. Run() returns false when it found the stop event set; the failures of single
// steps are reported through each operation's own results.

#include <atomic>
#include <memory>

#include "platform/event.h"

namespace trv {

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

    bool IsStopped() const { return StopEvent().IsSet(); }
    const CEvent& StopEvent() const { return *stopEvent_.load(); }
    CEvent& StopEvent() { return *stopEvent_.load(); }

private:
    CEvent ownStopEvent_;
    std::atomic<CEvent*> stopEvent_{&ownStopEvent_};
};

}  // namespace trv
