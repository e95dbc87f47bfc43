#pragma once
// Numbered notifications posted to receivers that may be gone.
//
// Worker threads tell windows what happened by posting a message (a number, WM_APP + n, and two
// parameters) to a receiver handle. A receiver registers itself and gets a handle; posting never
// blocks, and a message for a receiver that no longer exists is dropped, which is how a worker
// may safely notify a window that was closed meanwhile. Handles are never reused, so a stale
// handle can never reach a newer receiver.
//
// Each receiver has its own queue and an event that is set while the queue holds messages: the
// Qt window watches the event's descriptor and turns the messages into queued events on its own
// thread; the command-line mode waits on it in its own loop.

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

#include "platform/event.h"

namespace trv {

// A receiver handle; 0 is no receiver.
using NotifyHandle = std::uint64_t;

inline constexpr unsigned WM_APP = 0x8000;
inline constexpr unsigned WM_DEVICE_LINK = WM_APP + 1;
inline constexpr unsigned WM_LIVE_VALUES = WM_APP + 2;
inline constexpr unsigned WM_DEVICE_IDENTITY = WM_APP + 3;
inline constexpr unsigned WM_DEVICE_ADDRESS = WM_APP + 4;
inline constexpr unsigned WM_DEVICE_CLOCK = WM_APP + 5;
inline constexpr unsigned WM_DEVICE_MODE = WM_APP + 6;
inline constexpr unsigned WM_CONNECTION_STOPPED = WM_APP + 9;
inline constexpr unsigned WM_CONNECTION_STARTED = WM_APP + 10;
inline constexpr unsigned WM_CURRENT_DEVICE_TEXT = WM_APP + 14;
inline constexpr unsigned WM_MODEM_DIAL_DONE = WM_APP + 16;
inline constexpr unsigned WM_COPY_TOTALS = WM_APP + 17;
inline constexpr unsigned WM_CHANNEL_DONE = WM_APP + 20;
inline constexpr unsigned WM_CHANNEL_BEGIN = WM_APP + 21;
inline constexpr unsigned WM_SYNC_FINISHED = WM_APP + 42;
inline constexpr unsigned WM_CONSOLE_RUN_FINISHED = WM_APP + 43;
inline constexpr unsigned WM_SYNC_PAUSE = WM_APP + 44;
inline constexpr unsigned WM_SYNC_RESUME = WM_APP + 45;
inline constexpr unsigned WM_TRANSFER_BEGIN = WM_APP + 46;
inline constexpr unsigned WM_TRANSFER_END = WM_APP + 47;
inline constexpr unsigned WM_MODEM_LINK_LOST = WM_APP + 48;

struct SNotifyMessage {
    unsigned message = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;

    bool operator==(const SNotifyMessage&) const = default;
};

// A queue that receives notifications for as long as it exists. Any thread may post to it; one
// thread (its owner) takes the messages out.
class CNotifyReceiver {
public:
    // At most this many messages wait in a queue; posts beyond it are dropped, so that a receiver
    // that stopped reading cannot make the process grow without limit.
    static constexpr std::size_t kQueueLimit = 10000;

    CNotifyReceiver();
    ~CNotifyReceiver();  // from here on, posts to the handle are dropped
    CNotifyReceiver(const CNotifyReceiver&) = delete;
    CNotifyReceiver& operator=(const CNotifyReceiver&) = delete;

    NotifyHandle Handle() const { return handle_; }

    // Set while messages are waiting; its Fd() may be watched by poll() or a socket notifier.
    const CEvent& Ready() const { return ready_; }

    // The oldest waiting message, if any.
    std::optional<SNotifyMessage> Take();

    // Waits up to the time-out for a message and takes it (a negative time-out waits without
    // limit); nullopt when none came.
    std::optional<SNotifyMessage> Wait(std::chrono::milliseconds timeout);

private:
    friend bool PostNotify(NotifyHandle, unsigned, std::uintptr_t, std::intptr_t);
    bool Append(const SNotifyMessage& message);

    NotifyHandle handle_;
    std::mutex lock_;
    std::deque<SNotifyMessage> queue_;
    CEvent ready_;
};

// Posts a message without waiting. False (and nothing happens) when the handle is 0, the
// receiver is gone, or its queue is full.
bool PostNotify(NotifyHandle receiver, unsigned message, std::uintptr_t wParam = 0,
                std::intptr_t lParam = 0);

// True while a receiver with this handle exists.
bool IsNotifyReceiver(NotifyHandle receiver);

}  // namespace trv
