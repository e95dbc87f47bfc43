/*
 * Implements the device session around the port, Modbus and modem clients that the first
 * ChangePort creates; most calls that touch them take the bus lock and do nothing or fail before
 * that. RunRequest drives each exchange and, in modem mode, redials the remembered number after
 * signs of a lost carrier. Settings queued by other threads wait under their own mutex until an
 * operation applies them. Each thread's last outcome is stored by thread id, so the error getters
 * answer for the calling thread.
 */
#include "link/modbus_helper.h"

#include <algorithm>
#include <limits>

#include "link/bus_operation.h"
#include "link/comport.h"
#include "link/modbus_master.h"
#include "link/modem_at_client.h"
#include "platform/codepage.h"

namespace trv {
namespace {

// One first pass plus at most three redial-and-retry passes; a fourth pass that still needs a
// reconnect posts WM_MODEM_LINK_LOST instead.
constexpr int kRequestPasses = 4;
constexpr std::uint32_t kDialExtraMs = 60000;
constexpr std::uint32_t kHangUpExtraMs = 15000;
constexpr std::size_t kMaxRateText = 6;
// "ATD" + number + CR must fit the modem client's command.
constexpr std::size_t kMaxNumber = CModemAtClient::kBufferSize - 4;

// The signs of a dropped carrier: no answer, or a garbled one.
bool LooksLikeLostCarrier(BusError e) {
    return e == BusError::Timeout || e == BusError::ChecksumError ||
           e == BusError::InvalidAnswerSlaveAddress || e == BusError::InvalidAnswerFunction;
}

// The cast to unsigned char keeps bytes 0x80 and above, such as converted Cyrillic letters, from
// counting as negative and being rejected; only bytes below 0x20 and 0x7F are refused.
bool DialableNumber(std::string_view number) {
    return number.size() <= kMaxNumber &&
           std::none_of(number.begin(), number.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

}  // namespace

CModBusHelper::CModBusHelper() = default;

// Before any ChangePort, CloseConnection returns at once, so destroying an unused session touches
// no port.
CModBusHelper::~CModBusHelper() { CloseConnection(); }

// --- port and line -----------------------------------------------------------------------------

bool CModBusHelper::ChangePort(std::string_view name) {
    // Waits for the bus without a cancel event, so an operation in progress finishes before the
    // port is created or switched.
    LockBus(nullptr);
    bool result = true;
    if (!IsInitialized()) {
        port_ = std::make_unique<CComport>();
        port_->SetReopenAttempts(reopenAttempts_);
        port_->Open(name);  // a port that does not open is reported by the next operation
        master_ = std::make_unique<CModBusMaster>(port_.get());
        modem_ = std::make_unique<CModemAtClient>(port_.get());
        // The release store publishes the three new members to threads whose acquire load in
        // IsInitialized then sees true.
        initialized_.store(true, std::memory_order_release);
    } else {
        if (mode_.load() == ConnectionMode::Modem && modemConnected_.load()) {
            ModemSwitchToCommandMode(nullptr);
            ModemDisconnect(nullptr);
        }
        // Clearing the remembered number keeps RunRequest from sending, or redialling, on the new
        // port until ModemConnect runs again.
        ForgetCall();
        const DCB dcb = port_->StoredDcb();
        const COMMTIMEOUTS timeouts = port_->StoredTimeouts();
        // Settings never applied (the first open failed) are taken from the new device.
        result = dcb.BaudRate == 0 ? port_->Open(name) : port_->Reopen(name, dcb, timeouts);
    }
    UnlockBus();
    return result;
}

bool CModBusHelper::ReadSettings(DCB& dcb) {
    if (!IsInitialized()) return false;
    LockBus(nullptr);
    const bool ok = port_->GetCommState(dcb);
    UnlockBus();
    return ok;
}

bool CModBusHelper::SetSettings(const DCB& dcb, bool applyTimeouts) {
    if (!IsInitialized()) {
        // Without a session this reports BusError::Uninitialized, which also counts one extra
        // failure in the statistics.
        ReportStatus();
        return false;
    }
    LockBus(nullptr);
    bool ok = port_->SetCommState(dcb);
    if (applyTimeouts) ok = port_->ApplyTimeoutsFromDcb(&dcb) && ok;
    master_->SetFrameDelayMs(FrameDelayMs(dcb));
    UnlockBus();
    return ok;
}

bool CModBusHelper::ReadTimeouts(COMMTIMEOUTS& timeouts) {
    if (!IsInitialized()) return false;
    LockBus(nullptr);
    const bool ok = port_->GetCommTimeouts(timeouts);
    UnlockBus();
    return ok;
}

bool CModBusHelper::SetTimeouts(const COMMTIMEOUTS& timeouts) {
    if (!IsInitialized()) return false;
    LockBus(nullptr);
    const bool ok = port_->SetTimeouts(timeouts);
    UnlockBus();
    return ok;
}

bool CModBusHelper::CloseConnection() {
    if (!IsInitialized()) return false;
    port_->CancelEvent().Set();  // a transfer of another thread ends now, not at its time-out
    // The cancel is set before LockBus because the thread whose transfer it ends holds the bus
    // lock until that transfer returns.
    LockBus(nullptr);
    port_->ForgetAbort();
    if (mode_.load() == ConnectionMode::Modem && modemConnected_.load()) {
        ModemSwitchToCommandMode(nullptr);
        ModemDisconnect(nullptr);
    } else if (mode_.load() == ConnectionMode::Modem && dialAborted_.exchange(false)) {
        modem_->SendHangUp();  // no CONNECT came, so the modem is in command mode
    }
    const bool ok = port_->Close();
    ForgetCall();
    UnlockBus();
    return ok;
}

void CModBusHelper::ForgetCall() {
    modemConnected_.store(false);
    reconnectNeeded_ = false;
    lastNumber_.reset();
}

bool CModBusHelper::IsPortOpen() const { return IsInitialized() && port_->IsOpen(); }

std::string CModBusHelper::PortErrorText() {
    if (!IsInitialized()) return {};
    LockBus(nullptr);
    std::string text = port_->LastErrorText();
    UnlockBus();
    return text;
}

// The count is stored even before a session exists, so the port created by the first ChangePort
// gets it.
void CModBusHelper::SetReopenAttempts(unsigned attempts) {
    LockBus(nullptr);
    reopenAttempts_ = attempts;
    if (IsInitialized()) port_->SetReopenAttempts(attempts);
    UnlockBus();
}

void CModBusHelper::SetRetryCount(unsigned count) {
    if (!IsInitialized()) return;
    LockBus(nullptr);
    master_->SetRetryCount(count);
    UnlockBus();
}

void CModBusHelper::SetFrameDelayMs(unsigned ms) {
    if (!IsInitialized()) return;
    LockBus(nullptr);
    master_->SetFrameDelayMs(ms);
    UnlockBus();
}

// Takes no bus lock: the transfer to be ended is the one holding it.
void CModBusHelper::CancelTransferOf(std::thread::id thread) {
    if (IsInitialized()) port_->CancelTransferOf(thread);
}

// --- time-outs ---------------------------------------------------------------------------------

bool CModBusHelper::AdjustReadTimeout(std::int64_t deltaMs) {
    // Starts from the stored time-outs, works in 64 bits and clamps: a constant of 500 with delta
    // -800 gives -300, which is stored as 0.
    if (!IsInitialized()) return false;
    LockBus(nullptr);
    COMMTIMEOUTS t = port_->StoredTimeouts();
    const std::int64_t value = std::int64_t{t.ReadTotalTimeoutConstant} + deltaMs;
    t.ReadTotalTimeoutConstant = static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(value, 0, std::numeric_limits<std::uint32_t>::max()));
    const bool ok = port_->SetTimeouts(t);
    UnlockBus();
    return ok;
}

bool CModBusHelper::ExtendReadTimeout(std::uint32_t ms) { return AdjustReadTimeout(ms); }

bool CModBusHelper::ShrinkReadTimeout(std::uint32_t ms) {
    return AdjustReadTimeout(-std::int64_t{ms});
}

// Example: queuing (700, 500) and then (900, 700) before they are applied leaves (900, 500), a
// +400 move, the same as the two steps.
void CModBusHelper::QueueReadTimeoutChange(std::uint32_t newMs, std::uint32_t oldMs) {
    std::lock_guard guard(pendingLock_);
    // A change queued on top of one not yet applied starts from the older value.
    const std::uint32_t from = pendingTimeout_ ? pendingTimeout_->second : oldMs;
    pendingTimeout_.emplace(newMs, from);
}

void CModBusHelper::QueueRetryCount(unsigned count) {
    std::lock_guard guard(pendingLock_);
    pendingRetryCount_ = count;
}

void CModBusHelper::ApplyPendingSettings() {
    std::optional<std::pair<std::uint32_t, std::uint32_t>> timeout;
    std::optional<unsigned> retries;
    {
        std::lock_guard guard(pendingLock_);
        // The swaps empty the pending slots and move their contents out, so the mutex is released
        // before the port or the client is touched.
        timeout.swap(pendingTimeout_);
        retries.swap(pendingRetryCount_);
    }
    if (timeout) AdjustReadTimeout(std::int64_t{timeout->first} - std::int64_t{timeout->second});
    if (retries) master_->SetRetryCount(*retries);
}

// --- request runner ----------------------------------------------------------------------------

void CModBusHelper::RunRequest(const std::function<void(CModBusMaster&)>& exchange,
                               const CEvent* cancel) {
    if (mode_.load() == ConnectionMode::Modem && !modemConnected_.load() && !lastNumber_) {
        // No call on this line yet: a request must not place one (the window dials in its own
        // window, and a second call would follow), and there is no link to report lost.
        master_->MarkNotSent(BusError::Timeout);
        return;
    }
    for (int pass = 0; pass < kRequestPasses; ++pass) {
        const bool modem = mode_.load() == ConnectionMode::Modem;
        // Without a carrier the request is not sent but marked as a time-out, which counts as a
        // lost carrier, so the next step asks for a redial.
        if (!modem || modemConnected_.load())
            exchange(*master_);
        else
            master_->MarkNotSent(BusError::Timeout);  // no carrier: nothing can answer
        // A modem-mode failure of another kind, such as a device exception, leaves
        // reconnectNeeded_ as it was.
        if (!modem || !master_->LastFailed())
            reconnectNeeded_ = false;
        else if (LooksLikeLostCarrier(master_->LastError()))
            reconnectNeeded_ = true;
        if (!reconnectNeeded_) return;
        if (pass == kRequestPasses - 1) {
            PostNotify(mainWindow_.load(), WM_MODEM_LINK_LOST, 0, 0);
            return;
        }
        if (RestoreModemLink(cancel)) continue;
        // A failed redial that was not cancelled uses up a pass. The next pass finds no carrier,
        // marks the request unsent and redials again.
        if (cancel != nullptr && cancel->IsSet()) return;
    }
}

bool CModBusHelper::RestoreModemLink(const CEvent* cancel) {
    if (!lastNumber_) return false;
    reconnectNeeded_ = false;
    // The flag may still say connected when the answers were only garbled, so the old call is hung
    // up before dialling again.
    if (modemConnected_.load()) {
        ModemSwitchToCommandMode(cancel);
        ModemDisconnect(cancel);
    }
    // Copied because ModemConnect reassigns lastNumber_, the string the view passed to it would
    // otherwise point into.
    const std::string number = *lastNumber_;
    return ModemConnect(number, cancel) != 0;
}

// --- modem operations --------------------------------------------------------------------------

bool CModBusHelper::SetModemSerialBaudRate(std::string_view rate, const CEvent* cancel) {
    if (rate.empty() || rate.size() > kMaxRateText) return false;
    CBusOperation op(*this, cancel);
    // op tests false when the operation could not start (no session, or the cancel event set), and
    // the command is then not sent.
    return op && modem_->SetSerialBaudRate(Utf8ToCp1251(rate));
}

std::uint32_t CModBusHelper::ModemConnect(std::string_view number, const CEvent* cancel) {
    CBusOperation op(*this, cancel);
    if (!op) return 0;
    const std::string converted = Utf8ToCp1251(number);
    std::uint32_t speed = 0;
    // The length limit is checked on the converted bytes, so a two-byte UTF-8 letter counts once.
    if (!converted.empty() && DialableNumber(converted)) {
        op.ExtendReadTimeout(kDialExtraMs);
        speed = modem_->Dial(converted);
    }
    // Set only by a cancelled dial; any other result clears the flag, including a number that was
    // not dialled.
    dialAborted_.store(speed == 0 && modem_->LastError() == ModemError::Cancelled);
    // The UTF-8 text is kept, not the converted one, so each redial converts it again.
    lastNumber_ = std::string(number);
    modemConnected_.store(speed != 0);
    reconnectNeeded_ = false;
    return speed;
}

bool CModBusHelper::ModemDisconnect(const CEvent* cancel) {
    CBusOperation op(*this, cancel);
    if (!op) return false;
    op.ExtendReadTimeout(kHangUpExtraMs);
    const bool ok = modem_->HangUp();
    // A hang-up without the expected reply leaves modemConnected_ true, so a later close or port
    // change tries ATH again.
    if (ok) modemConnected_.store(false);
    return ok;
}

bool CModBusHelper::ModemSwitchToCommandMode(const CEvent* cancel) {
    CBusOperation op(*this, cancel);
    return op && modem_->SwitchToCommandMode();
}

// --- outcome, reports, statistics --------------------------------------------------------------

CModBusHelper::SOutcome CModBusHelper::CurrentOutcome() const {
    if (!IsInitialized()) return {true, BusError::Uninitialized, ModemError::NoModemClient};
    const bool modem = mode_.load() == ConnectionMode::Modem;
    // The modem client's failure counts only in modem mode, but both clients' codes are returned
    // in either mode.
    return {master_->LastFailed() || (modem && modem_->LastFailed()), master_->LastError(),
            modem_->LastError()};
}

void CModBusHelper::ReportStatus() {
    const SOutcome outcome = CurrentOutcome();
    {
        std::lock_guard guard(outcomeLock_);
        // Stored before posting, so this thread's getters keep this outcome after another thread's
        // operation changes the clients.
        outcomes_[std::this_thread::get_id()] = outcome;
    }
    const std::uint32_t bus = ToCode(outcome.bus);
    std::uint32_t modem = 0;
    if (mode_.load() == ConnectionMode::Modem) {
        modem = ToCode(outcome.modem);
        // In modem mode with no session, this line and the Uninitialized check below both count,
        // adding two extra failures.
        if (!IsInitialized()) extraFailures_.fetch_add(1);
    }
    if (bus == ToCode(BusError::Uninitialized)) extraFailures_.fetch_add(1);
    PostNotify(statusWindow_.load(), WM_APP, bus, modem);
    PostNotify(mainWindow_.load(), WM_DEVICE_LINK, bus, modem);
}

bool CModBusHelper::LastOperationFailed() {
    if (!IsInitialized()) {
        ReportStatus();
        return true;
    }
    // While this thread holds the bus lock it is inside an operation, so the clients' live state
    // is its own. Otherwise the stored outcome is used, and the clients' state only when the
    // thread has never reported.
    if (busLock_.HeldByCurrentThread()) return CurrentOutcome().failed;
    std::lock_guard guard(outcomeLock_);
    const auto found = outcomes_.find(std::this_thread::get_id());
    return found != outcomes_.end() ? found->second.failed : CurrentOutcome().failed;
}

BusError CModBusHelper::LastBusError() const {
    if (!IsInitialized()) return BusError::Uninitialized;
    if (busLock_.HeldByCurrentThread()) return master_->LastError();
    std::lock_guard guard(outcomeLock_);
    const auto found = outcomes_.find(std::this_thread::get_id());
    return found != outcomes_.end() ? found->second.bus : master_->LastError();
}

ModemError CModBusHelper::LastModemError() const {
    if (!IsInitialized()) return ModemError::NoModemClient;
    if (busLock_.HeldByCurrentThread()) return modem_->LastError();
    std::lock_guard guard(outcomeLock_);
    const auto found = outcomes_.find(std::this_thread::get_id());
    return found != outcomes_.end() ? found->second.modem : modem_->LastError();
}

void CModBusHelper::SetNotifyWindows(NotifyHandle statusWindow, NotifyHandle mainWindow) {
    statusWindow_.store(statusWindow);
    mainWindow_.store(mainWindow);
}

SLinkStatistics CModBusHelper::GetStatistics() const {
    SLinkStatistics s;
    // Failures counted by the session itself are included even before a session exists; the
    // clients' counts are added only once they exist.
    s.failures = extraFailures_.load();
    if (IsInitialized()) {
        s.requests = master_->Requests() + modem_->Commands();
        s.failures += master_->FailedAttempts() + modem_->FailedCommands();
    }
    return s;
}

void CModBusHelper::ResetStatistics() {
    // The session's own count is cleared even with no session; the clients' counters only once
    // they exist.
    extraFailures_.store(0);
    if (!IsInitialized()) return;
    master_->ResetStatistics();
    modem_->ResetStatistics();
}

}  // namespace trv
