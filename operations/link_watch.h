#pragma once
// CLinkWatch: whether the device answers, as the main window's connection indicator shows it,
// and when a silence was long enough that the whole device must be read again.
//
// Every finished exchange reports its bus and modem error codes. A line failure (write, read,
// no session, port not open, time-out; a modem that did not answer, could not be read or
// written, is missing or whose port is not open)
// shows the link inactive and starts counting silent seconds; a cancelled exchange changes
// nothing; any other answer shows it active. The first answer after 300 silent seconds, after
// start-up, or after an address change while stopped makes a complete re-read due; the first
// answer after a stop or start-up also asks for the device's identification, and so does every
// answer after that until the identification has been answered: a request the queue dropped (it
// drops what it holds whenever it is stopped, as every progress window stops it) or that the line
// lost is asked for again.
//
// Plain state, driven by the window's notifications and its one-second loss timer, so that the
// rules are tested without waiting 300 seconds.

#include <cstdint>

#include "link/bus_error.h"
#include "operations/device_request.h"

namespace trv {

enum class ELinkState { NeverConnected = 0, Connected = 1, Lost = 2, Restored = 3 };

struct SLinkReaction {
    enum class EIndicator { Unchanged, Inactive, Active };
    EIndicator indicator = EIndicator::Unchanged;
    bool startLossTimer = false;
    bool stopLossTimer = false;
    bool readAll = false;   // a complete re-read is due
    bool identify = false;  // the identification request should be posted
};

class CLinkWatch {
public:
    static constexpr int kReReadSeconds = 300;

    // An exchange ended with these codes (only while the connection is started).
    SLinkReaction OnExchange(BusError bus, ModemError modem);
    // The loss timer ticked; false when it should stop (the silence is long enough now).
    bool OnLossTick();
    // The identification request was taken by the queue, which had been stopped queueStops times
    // then: not asked for again while it may still be answered.
    void IdentificationPosted(std::uint64_t queueStops);
    // The queue has been stopped queueStops times in all: an identification posted before the
    // last stop and not answered by then never will be, and is due again.
    void OnQueueStops(std::uint64_t queueStops);
    // The identification's reply came (null: it was gone before it was taken). One that failed by
    // the line or a cancel, or is gone, is due again; a device that refused it is not asked again
    // until a stop.
    void IdentificationAnswered(const SDeviceRequest* reply);
    // A new address while the connection is stopped: the first answer re-reads the device.
    void RequestReadAll() { readAllPending_ = true; }
    // The connection was stopped.
    void OnStop();

    ELinkState State() const { return state_; }
    int LostSeconds() const { return lostSeconds_; }

    // Line failures: the codes that show the link inactive.
    static bool IsLineFailure(BusError bus, ModemError modem);

private:
    ELinkState state_ = ELinkState::NeverConnected;
    int lostSeconds_ = 0;
    bool readAllPending_ = true;
    enum class EIdentification { Due, Posted, Answered };
    EIdentification identification_ = EIdentification::Due;
    std::uint64_t postedAtQueueStops_ = 0;
};

}  // namespace trv
