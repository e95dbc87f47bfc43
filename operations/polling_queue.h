#pragma once
// CPollingQueue: the small background requests of the window (device state once a second, the
// identification, the clock, the live values, a modem dial), served one at a time by a worker
// thread that exists while there is work.
//
// Post() appends a request when fewer than ten wait (the eleventh is dropped: the timers post
// again on their next tick) and starts a worker if none runs. Requests wait while the session has
// no open port. Stop() drops what waits, aborts the transfer in progress and makes the worker
// end; a reply of the aborted request reaches nobody.
//
// Replies go to the windows registered as receivers, as notifications whose wParam names the
// reply; the receiver takes it with TakeReply() on its own thread. A reply nobody takes is
// dropped when newer replies push it out, so receivers that are gone cost nothing.
//
//   identification  WM_DEVICE_IDENTITY (reply)                 main window
//   clock           WM_DEVICE_CLOCK (reply)                    clock window
//   live values     WM_LIVE_VALUES (reply)                     live-values window
//   state           WM_DEVICE_LINK (reply)                     status area, then
//                   WM_DEVICE_LINK (bus error, modem error)    communication panel, main window
//   modem dial      WM_MODEM_DIAL_DONE (reply)                 main window
//
// All members may be called from any thread.

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "link/modbus_helper.h"
#include "operations/device_request.h"
#include "platform/event.h"
#include "platform/notify.h"

namespace trv {

class CConfigurationData;

enum class EPollingReceiver { StatusArea, MainWindow, CommunicationPanel, LiveValues, Clock };

class CPollingQueue {
public:
    static constexpr std::size_t kCapacity = 10;
    // Replies kept for their receivers; older ones are dropped.
    static constexpr std::size_t kKeptReplies = 32;

    // The configuration's PollingEnabled flag is cleared (and remembered) by Stop.
    CPollingQueue(CModBusHelper& session, CConfigurationData& configuration);
    ~CPollingQueue();  // stops and joins the worker
    CPollingQueue(const CPollingQueue&) = delete;
    CPollingQueue& operator=(const CPollingQueue&) = delete;

    // False (and the request dropped) when kCapacity requests wait already.
    bool Post(SDeviceRequest request);
    // Remembers PollingEnabled and clears it; drops the waiting requests; aborts the transfer in
    // progress and ends the worker.
    void Stop();
    // How many times Stop() ran: a request posted before the last stop that has not replied by
    // then never will.
    std::uint64_t Stops() const { return stops_.load(); }

    void SetReceiver(EPollingReceiver receiver, NotifyHandle handle);

    // The reply a notification named; null when it was taken already or pushed out.
    std::unique_ptr<SDeviceRequest> TakeReply(std::uintptr_t id);

    std::size_t Pending() const;

private:
    void Work();
    void Execute(SDeviceRequest& request);
    void Deliver(std::unique_ptr<SDeviceRequest> reply);
    std::uintptr_t KeepReply(std::unique_ptr<SDeviceRequest> reply);
    NotifyHandle Receiver(EPollingReceiver receiver) const;

    CModBusHelper& session_;
    CConfigurationData& configuration_;
    CEvent stop_;
    std::atomic<std::uint64_t> stops_{0};

    mutable std::mutex lock_;  // the queue, the worker and the flag
    std::deque<SDeviceRequest> pending_;
    std::thread worker_;
    bool workerRunning_ = false;
    std::thread::id workerId_;

    std::array<std::atomic<NotifyHandle>, 5> receivers_{};

    std::mutex repliesLock_;
    std::map<std::uintptr_t, std::unique_ptr<SDeviceRequest>> replies_;
    std::uintptr_t nextReply_ = 1;
};

// The process-wide queue over the process-wide session and configuration, made on first use.
CPollingQueue* GetPollingQueue();
// Stops and deletes it; harmless when there is none.
void DestroyPollingQueue();

}  // namespace trv
