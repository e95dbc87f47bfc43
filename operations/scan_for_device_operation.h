#pragma once
// CScanForDeviceOperation: looks for the device on a direct connection by asking for its slave ID
// at one speed after the other (the speed scan), or at one address after the other at the line's
// present speed (the address scan). Any answer ends the scan: the device is there.
//
// Speed scan: the codes 3, 9, 0, 8, 7, 6, 5, 4, 2, 1 (9600, 115200, 1200, 57600, 38400, 28800,
// 19200, 14400, 4800, 2400 bit/s). At each, the line settings get the speed and time-outs derived
// from it, and twice the response delay is added to the read time-out (the device may answer late
// at a speed it was not set up for). When the device answered, the line stays at its speed with
// the response delay added once, as the link of a direct connection has it. When it did not, or
// the scan was cancelled, the line settings and time-outs of before the scan are put back.
// A speed scan needs a direct connection: in modem mode it tries nothing.
//
// Address scan: addresses first..last (1 to 247) in order, the line left as it is.
//
// Each unanswered try leaves its error in the session's status like any operation. Cancel() ends
// the scan at once: the slave-ID request in progress is aborted and no further one is made.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "link/modbus_helper.h"
#include "operations/long_run_device_operation.h"
#include "settings/configuration.h"

namespace trv {

struct SScanPlan {
    std::vector<std::uint32_t> speedCodes;  // tried in this order; empty: the line keeps its speed
    std::uint8_t firstAddress = 16;
    std::uint8_t lastAddress = 16;
    std::uint32_t callDelayMs = 0;  // the device's response delay (call_delay)
};

// The speed scan at one address.
SScanPlan SpeedScanPlan(std::uint8_t address, std::uint32_t callDelayMs);
// The speed scan of the configured device: device_address, call_delay.
SScanPlan SpeedScanPlanOf(const CConfigurationData& configuration);
// The address scan; none unless 1 <= first <= last <= 247.
std::optional<SScanPlan> AddressScanPlan(unsigned first, unsigned last);

struct SScanResult {
    bool found = false;
    int speedCode = -1;        // the speed code the device answered at (-1: a rate without one)
    std::uint8_t address = 0;  // the address it answered to
    std::string slaveId;       // what it answered
};

class CScanForDeviceOperation : public CLongRunDeviceOperation {
public:
    CScanForDeviceOperation(CModBusHelper& session, SScanPlan plan);

    // False when cancelled; the result then says not found.
    bool Run(CEvent* stopEvent) override;

    // Read after Run() has returned.
    const SScanResult& Result() const { return result_; }
    // Progress(): done and total count the requests, the current item tells the speed (speed
    // scan) or the address (address scan) being tried, as the progress line shows it; an
    // unanswered try ends as failed, the answered one as done.

private:
    struct SLine {
        DCB settings;
        COMMTIMEOUTS timeouts;
    };

    bool SetSpeed(const DCB& base, std::uint32_t baudRate);
    // True when an address of the plan answered at the line's present speed.
    bool TryAddresses(std::uint32_t baudRate);
    void Finish(const SLine& before);
    std::string TryText(std::uint32_t baudRate, unsigned address) const;

    CModBusHelper& session_;
    SScanPlan plan_;
    SScanResult result_;
};

}  // namespace trv
