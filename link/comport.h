#pragma once
// CComport: the byte transport under everything that talks to the device: the serial port's
// ISerialTransport.
//
// Owns one serial device (a tty: a built-in port, a USB adapter, or a pseudo-terminal such as the
// simulator's), keeps its line settings and time-outs, and offers two blocking calls, Write and
// Read, that any other thread can abort at once. It knows nothing of frames.
//
// Transfer results: n >= 0 bytes transferred (0 on a read: nothing arrived before the time-outs
// ended it); kFailed (-1): the transfer could not be done or the device is gone; kAborted (-2):
// aborted by the cancel event or by a cancel request aimed at the transferring thread.
//
// The port has no lock of its own: the device session's bus lock keeps two threads from
// transferring at once. Only CancelTransferOf, CancelEvent().Set() and Aborted() may be used
// from other threads while a transfer runs.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>

#include "link/comm_types.h"
#include "link/serial_transport.h"
#include "platform/event.h"
#include "platform/monotonic_clock.h"

namespace trv {

class CComport : public ISerialTransport {
public:
    CComport();
    ~CComport() override;
    CComport(const CComport&) = delete;
    CComport& operator=(const CComport&) = delete;

    // Opens the device the name means (see port_name.h) for exclusive use and puts it into raw
    // mode; the name is stored (without a "\\.\" prefix) even when the open fails, for the
    // reopen attempts. While no settings were ever stored (BaudRate 0), the stored settings are
    // read from the device and the stored time-outs derived from them. A port already open is
    // closed first. False with LastErrorText() saying why (a missing permission names the fix).
    bool Open(std::string_view name);

    // Closes, opens the new name, applies and keeps the settings and the time-outs; false at the
    // first step that fails.
    bool Reopen(std::string_view name, const DCB& dcb, const COMMTIMEOUTS& timeouts);

    // Gives the exclusive use back and closes. True also when the port was closed already.
    bool Close();

    bool IsOpen() const override { return fd_.load() >= 0; }
    const std::string& Name() const { return name_; }

    // Applies the settings to the device and keeps a copy. False (port closed, or settings the
    // line cannot take) leaves the copy as it was.
    bool SetCommState(const DCB& dcb);
    // The settings as the device holds them now; false when the port is closed.
    bool GetCommState(DCB& dcb) const;

    // Keeps the time-outs for the following transfers. False when the port is closed; the copy
    // is kept all the same (a reopen applies it), so that a change can always be undone.
    bool SetTimeouts(const COMMTIMEOUTS& timeouts);
    // The time-outs in force; false when the port is closed.
    bool GetCommTimeouts(COMMTIMEOUTS& timeouts) const;
    // Derives the time-outs from the given settings (from the device's current ones when null)
    // and applies them as SetTimeouts does.
    bool ApplyTimeoutsFromDcb(const DCB* dcb = nullptr);

    // The kept copies, also while the port is closed.
    const DCB& StoredDcb() const { return dcb_; }
    const COMMTIMEOUTS& StoredTimeouts() const { return timeouts_; }

    // Discards everything waiting in both directions (a late answer to an earlier request must
    // not be taken for the answer to this one), then writes the block and waits until it has
    // left the port.
    int Write(std::span<const std::uint8_t> data) override;

    // Reads up to buffer.size() bytes under the read time-outs.
    int Read(std::span<std::uint8_t> buffer) override;

    // Aborts the transfer that the given thread runs on this port now, or, when it runs none, the
    // next one it starts (see thread_alert.h). Any thread may call it. A thread that has never
    // waited on the link is not reached: a worker that may be cancelled this way calls
    // CThreadAlert::Current() once when it starts.
    void CancelTransferOf(std::thread::id thread);

    // Setting it aborts the transfer in progress (whichever thread runs it), which resets it.
    CEvent& CancelEvent() { return cancelEvent_; }

    // True after an aborted read, or an aborted write whose bytes had already left: an answer
    // to it may still arrive.
    bool Aborted() const override { return aborted_.load(); }

    // Called before a new transfer sequence. After an abort: clears the flag, resets the cancel
    // event and waits until ReadTotalTimeoutMultiplier * 256 + ReadTotalTimeoutConstant ms have
    // passed since the abort, the longest a 256-byte answer to the aborted request could still be
    // arriving (the purge of the next write then discards it). A cancel event or a cancel
    // request for this thread ends the wait early. Nothing to do without an abort.
    void SettleAfterAbort() override;

    // Forgets a pending abort: the aborted flag, a cancel request no transfer has consumed, and
    // the cancel event. Used when the connection is being closed.
    void ForgetAbort();

    // Sleeps up to the duration; ends early, leaving them pending, when the cancel event is set
    // or a cancel request is aimed at this thread. True when the whole duration passed.
    bool Pause(std::chrono::milliseconds duration) override;

    // How often a transfer that finds the device gone tries to open it again (1 s apart) before
    // it gives up; 0, the default, closes the port at once.
    void SetReopenAttempts(unsigned attempts) { reopenAttempts_ = attempts; }

    // errno of the last failure, and a sentence about it for the user.
    int LastErrorCode() const { return lastErrno_; }
    const std::string& LastErrorText() const { return lastErrorText_; }

private:
    struct SOutcome {
        int result;
        bool lost;  // the device has gone; the caller may try to reopen it
    };
    enum class WaitEnd { Ready, TimedOut, Cancelled, Alerted };

    template <class Once>
    int Transfer(Once once);
    SOutcome ReadOnce(std::span<std::uint8_t> buffer);
    SOutcome WriteOnce(std::span<const std::uint8_t> data);
    SOutcome Fail(int error);
    SOutcome AbortOutcome(bool answerMayFollow);
    WaitEnd WaitFd(short events, std::optional<SteadyClock::time_point> end, short& revents);
    WaitEnd DrainOutput(std::optional<SteadyClock::time_point> end);

    bool OpenDevice(const std::string& path);
    void CloseDevice();
    bool ReopenAfterLoss();
    void SetError(int error, std::string text);

    std::atomic<int> fd_{-1};
    std::string name_;
    DCB dcb_;
    COMMTIMEOUTS timeouts_;
    unsigned reopenAttempts_ = 0;
    CEvent cancelEvent_;

    std::atomic<bool> aborted_{false};
    std::atomic<std::uint64_t> abortTick_{0};
    std::mutex cancellerLock_;
    std::optional<std::thread::id> canceller_;  // last thread a cancel request was aimed at

    int lastErrno_ = 0;
    std::string lastErrorText_;
};

}  // namespace trv
