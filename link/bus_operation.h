#pragma once
// CBusOperation: one device operation of the session, as a scope.
//
//   CBusOperation op(session, cancel);
//   if (!op) return nullptr;                    // no session (34 reported) or cancelled
//   op.ExtendReadTimeout(250);                  // when the device needs longer to answer
//   auto bytes = op.ReadHoldingRegisters(slave, 0x40, 13);
//   if (!bytes) return nullptr;                 // the reason: op.LastError() / LastBusError()
//   ... build the record ...
//
// Construction checks for a session (reporting 34 without one) and takes the bus lock with the
// cancel event. Each exchange runs through the session's request runner, which redials a dropped
// modem connection. When the scope ends: the read time-out extension is undone, the outcome is
// reported to the windows, the settings queued meanwhile are applied, the lock is released. An
// operation may start further operations inside its scope (the lock is recursive).

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "link/bus_error.h"
#include "link/modbus_master.h"
#include "link/modbus_helper.h"

namespace trv {

class CBusOperation {
public:
    CBusOperation(CModBusHelper& session, const CEvent* cancel);
    ~CBusOperation();
    CBusOperation(const CBusOperation&) = delete;
    CBusOperation& operator=(const CBusOperation&) = delete;

    // False when the operation must fail at once (no session, or cancelled before it began).
    explicit operator bool() const { return started_; }

    // One exchange each (with the client's retries and the runner's redials); nullopt/false
    // on failure. Only while the operation has started.
    std::optional<std::vector<std::uint8_t>> ReadHoldingRegisters(std::uint8_t slave,
                                                                  std::uint16_t start,
                                                                  std::uint16_t count);
    bool WriteMultipleRegisters(std::uint8_t slave, std::uint16_t start,
                                std::span<const std::uint8_t> registerBytes);
    std::optional<std::vector<std::uint8_t>> ReportSlaveId(std::uint8_t slave);
    std::optional<std::vector<std::uint8_t>> CardRequest(std::uint8_t slave,
                                                         std::uint8_t subFunction,
                                                         std::span<const std::uint8_t> data,
                                                         const SCardAnswerRules& rules);

    // The bus error of the operation's last exchange.
    BusError LastError() const;
    // Records a request that could not be sent at all (no frame can carry it) as the operation's
    // failure, so that the outcome of the exchange before it does not stand for this one.
    void MarkNotSent(BusError error);
    // How many more times the client repeats a failed attempt (0 when the operation has not
    // started); an answer given late to one of those attempts may still arrive after the
    // exchange.
    unsigned RetryCount() const;

    // Lengthens ReadTotalTimeoutConstant for the rest of the operation.
    void ExtendReadTimeout(std::uint32_t ms);

    CModBusHelper& Session() { return session_; }
    const CEvent* CancelEvent() const { return cancel_; }

private:
    CModBusHelper& session_;
    const CEvent* cancel_;
    bool started_ = false;
    std::uint64_t extendedMs_ = 0;
};

}  // namespace trv
