/*
 * Scopes one bus operation on a CModBusHelper session. The constructor takes the session's bus
 * lock, or reports status and stays unstarted when the session is not initialized. Each request
 * forwards to the session's CModBusMaster through RunRequest with the operation's cancel event,
 * and the destructor undoes read-timeout extensions, reports status, applies pending settings and
 * releases the lock. An unstarted operation returns empty or false from every request without
 * touching the master.
 */
#include "link/bus_operation.h"

#include "link/modbus_master.h"

namespace trv {

CBusOperation::CBusOperation(CModBusHelper& session, const CEvent* cancel)
    : session_(session), cancel_(cancel) {
    if (!session_.IsInitialized()) {
        session_.ReportStatus();
        return;
    }
    // When LockBus fails, started_ stays false and the destructor does nothing, since no lock is
    // held.
    started_ = session_.LockBus(cancel_);
}

CBusOperation::~CBusOperation() {
    if (!started_) return;
    // extendedMs_ sums every extension: ExtendReadTimeout(500) then (1000) gives 1500, undone here
    // by one adjustment of -1500 before the lock is released.
    if (extendedMs_ != 0) session_.AdjustReadTimeout(-static_cast<std::int64_t>(extendedMs_));
    session_.ReportStatus();
    // Pending settings are applied while this operation still holds the bus lock.
    session_.ApplyPendingSettings();
    session_.UnlockBus();
}

void CBusOperation::ExtendReadTimeout(std::uint32_t ms) {
    // Nothing is extended when not started, so the destructor, which returns early, has nothing to
    // undo; zero is skipped.
    if (!started_ || ms == 0) return;
    session_.AdjustReadTimeout(ms);
    extendedMs_ += ms;
}

BusError CBusOperation::LastError() const {
    // Does not touch master_ when the session is not initialized; reports Uninitialized instead.
    return session_.IsInitialized() ? session_.master_->LastError() : BusError::Uninitialized;
}

void CBusOperation::MarkNotSent(BusError error) {
    if (started_) session_.master_->MarkNotSent(error);
}

unsigned CBusOperation::RetryCount() const { return started_ ? session_.master_->RetryCount() : 0; }

std::optional<std::vector<std::uint8_t>> CBusOperation::ReadHoldingRegisters(std::uint8_t slave,
                                                                            std::uint16_t start,
                                                                            std::uint16_t count) {
    std::optional<std::vector<std::uint8_t>> result;
    // The lambda captures by reference and fills result during RunRequest; without a start it
    // stays empty.
    if (started_)
        session_.RunRequest(
            [&](CModBusMaster& m) { result = m.ReadHoldingRegisters(slave, start, count); }, cancel_);
    return result;
}

bool CBusOperation::WriteMultipleRegisters(std::uint8_t slave, std::uint16_t start,
                                           std::span<const std::uint8_t> registerBytes) {
    bool result = false;
    if (started_)
        session_.RunRequest(
            [&](CModBusMaster& m) { result = m.WriteMultipleRegisters(slave, start, registerBytes); },
            cancel_);
    return result;
}

std::optional<std::vector<std::uint8_t>> CBusOperation::ReportSlaveId(std::uint8_t slave) {
    std::optional<std::vector<std::uint8_t>> result;
    if (started_) session_.RunRequest([&](CModBusMaster& m) { result = m.ReportSlaveId(slave); }, cancel_);
    return result;
}

std::optional<std::vector<std::uint8_t>> CBusOperation::CardRequest(
    std::uint8_t slave, std::uint8_t subFunction, std::span<const std::uint8_t> data,
    const SCardAnswerRules& rules) {
    std::optional<std::vector<std::uint8_t>> result;
    if (started_)
        session_.RunRequest(
            [&](CModBusMaster& m) { result = m.CardRequest(slave, subFunction, data, rules); },
            cancel_);
    return result;
}

}  // namespace trv
