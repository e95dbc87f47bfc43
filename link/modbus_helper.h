#pragma once
// CModBusHelper: the device session, the one object through which the program talks to the
// device.
//
// Owns the port, the Modbus client and the modem client (all three created by the first
// ChangePort), serialises every device operation of every thread with one bus lock, lets each
// operation be abandoned through its cancel event, redials a dropped modem connection, reports
// the outcome of every operation to the status window (WM_APP) and the main window
// (WM_DEVICE_LINK), and keeps the link statistics.
//
// Every device operation follows one pattern (see bus_operation.h, through which the device
// operations of the layer above run, each given the session): no session yet -> report 34 and
// fail; take the bus lock with the cancel event (a set event fails at once, unreported); run the
// exchanges through the request runner; undo time-out extensions; report; apply the settings
// queued meanwhile; release the lock.
// Failures are return values; the reason is LastBusError()/LastModemError() of the thread that
// ran the operation. Nothing here throws.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "link/bus_error.h"
#include "link/bus_lock.h"
#include "link/comm_types.h"
#include "platform/event.h"
#include "platform/notify.h"

namespace trv {

class CComport;
class CModBusMaster;
class CModemAtClient;
class CBusOperation;

enum class ConnectionMode { Direct = 0, Modem = 1 };

struct SLinkStatistics {
    std::uint32_t requests = 0;  // Modbus requests + modem commands
    std::uint32_t failures = 0;  // failed attempts of both clients + failures of the session
};

class CModBusHelper {
public:
    CModBusHelper();
    ~CModBusHelper();  // closes the connection (hanging up a connected modem)
    CModBusHelper(const CModBusHelper&) = delete;
    CModBusHelper& operator=(const CModBusHelper&) = delete;

    // --- port and line (take the bus lock without a cancel event) ---

    // First call: creates the port and the clients and opens the port; true even when the open
    // failed (the next operation then reports 35). Later calls: hang up a connected modem (modem
    // mode), then reopen under the new name with the line settings and time-outs in force.
    bool ChangePort(std::string_view name);
    // The line settings the device holds now. False without a session or an open port.
    bool ReadSettings(DCB& dcb);
    // Applies the line settings; with applyTimeouts also the time-outs derived from them (true
    // only when both succeeded). Sets the Modbus frame delay to 3.5 character times. Without a
    // session: reports 34 and fails.
    bool SetSettings(const DCB& dcb, bool applyTimeouts);
    bool ReadTimeouts(COMMTIMEOUTS& timeouts);
    bool SetTimeouts(const COMMTIMEOUTS& timeouts);
    // Aborts a transfer running in another thread, hangs up a connected modem (modem mode; one
    // whose dial was aborted, which may still be calling, is sent ATH without waiting for its
    // answer) and closes the port; the port and clients stay for a later ChangePort. False
    // without a session.
    bool CloseConnection();

    bool IsInitialized() const { return initialized_.load(std::memory_order_acquire); }
    bool IsPortOpen() const;
    // Why the port could not be opened or was lost, as a sentence for the user (a missing
    // permission names the fix); empty without a session or a failure.
    std::string PortErrorText();
    // How often a transfer that finds the device gone reopens it (1 s apart); 0 by default.
    void SetReopenAttempts(unsigned attempts);
    // The Modbus client's retry count and frame delay, set now (waits for the bus).
    void SetRetryCount(unsigned count);
    void SetFrameDelayMs(unsigned ms);
    // Aborts the transfer the given thread runs now, or its next one (see CComport).
    void CancelTransferOf(std::thread::id thread);

    // --- modem operations (the device-operation pattern; cancel may be null) ---

    // "AT+IPR=" with the rate as decimal text; a text outside 1 to 6 characters fails unsent.
    bool SetModemSerialBaudRate(std::string_view rate, const CEvent* cancel);
    // Dials with the read time-out lengthened by 60 s; the connection speed, 0 when not
    // connected. Remembers the number for redials, also an empty one (which is not dialled).
    // A number with control characters or too long for a command is not dialled either.
    std::uint32_t ModemConnect(std::string_view number, const CEvent* cancel);
    // "ATH" with the read time-out lengthened by 15 s.
    bool ModemDisconnect(const CEvent* cancel);
    // "+++".
    bool ModemSwitchToCommandMode(const CEvent* cancel);
    bool IsModemConnected() const { return modemConnected_.load(); }

    // --- outcome and reporting ---

    // Outcome of the calling thread's last operation (the clients' last outcome while the thread
    // runs one, or when it has run none). Without a session: 34 / 5, and LastOperationFailed
    // reports the status and answers true.
    bool LastOperationFailed();
    BusError LastBusError() const;
    ModemError LastModemError() const;

    // Posts (bus error, modem error) to the status window as WM_APP and to the main window as
    // WM_DEVICE_LINK; counts the session's own failures.
    void ReportStatus();

    // The windows to notify; either may be 0.
    void SetNotifyWindows(NotifyHandle statusWindow, NotifyHandle mainWindow);
    NotifyHandle MainWindow() const { return mainWindow_.load(); }

    void SetConnectionMode(ConnectionMode mode) { mode_.store(mode); }
    ConnectionMode GetConnectionMode() const { return mode_.load(); }

    // Changes applied after the operation in progress (or the next one) has finished: the read
    // time-out constant moves by newMs - oldMs; the Modbus retry count is replaced. Several
    // time-out changes before that add up.
    void QueueReadTimeoutChange(std::uint32_t newMs, std::uint32_t oldMs);
    void QueueRetryCount(unsigned count);

    // Add or subtract ms to ReadTotalTimeoutConstant. The kept time-outs change also while the
    // port is closed (a reopen uses them), so that every extension can be undone; the result
    // says whether an open port took them.
    bool ExtendReadTimeout(std::uint32_t ms);
    bool ShrinkReadTimeout(std::uint32_t ms);

    SLinkStatistics GetStatistics() const;
    void ResetStatistics();

private:
    friend class CBusOperation;

    struct SOutcome {
        bool failed = false;
        BusError bus = BusError::None;
        ModemError modem = ModemError::None;
    };

    bool LockBus(const CEvent* cancel) { return busLock_.Lock(cancel); }
    void UnlockBus() { busLock_.Unlock(); }
    // Runs inside an operation (session initialised, bus lock held).
    void ApplyPendingSettings();
    // Runs one exchange with the modem recovery policy (bus lock held).
    void RunRequest(const std::function<void(CModBusMaster&)>& exchange, const CEvent* cancel);
    bool RestoreModemLink(const CEvent* cancel);
    // The port was closed or changed: no call is up, and none is to be restored.
    void ForgetCall();
    SOutcome CurrentOutcome() const;
    bool AdjustReadTimeout(std::int64_t deltaMs);

    CBusLock busLock_;
    std::atomic<bool> initialized_{false};
    std::unique_ptr<CComport> port_;
    std::unique_ptr<CModBusMaster> master_;
    std::unique_ptr<CModemAtClient> modem_;
    unsigned reopenAttempts_ = 0;

    std::atomic<ConnectionMode> mode_{ConnectionMode::Direct};
    std::atomic<bool> modemConnected_{false};
    // A dial was aborted: the modem may still be calling, so closing tells it to hang up.
    std::atomic<bool> dialAborted_{false};
    bool reconnectNeeded_ = false;             // under the bus lock
    std::optional<std::string> lastNumber_;    // under the bus lock; absent until a dial on this port opening

    std::atomic<NotifyHandle> statusWindow_{0};
    std::atomic<NotifyHandle> mainWindow_{0};
    std::atomic<std::uint32_t> extraFailures_{0};

    std::mutex pendingLock_;  // never held while waiting for the bus or the port
    std::optional<std::pair<std::uint32_t, std::uint32_t>> pendingTimeout_;  // new, old
    std::optional<unsigned> pendingRetryCount_;

    mutable std::mutex outcomeLock_;
    std::unordered_map<std::thread::id, SOutcome> outcomes_;  // last operation of each thread
};

// The process-wide session, created on first use (two threads asking at once get the same one).
CModBusHelper* GetModBusHelper();
// Destroys it (at exit), closing the port; harmless when there is none.
void DestroyModBusHelper();

}  // namespace trv
