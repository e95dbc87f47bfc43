/*
 * Builds scan plans and runs the scan they describe. An empty speed list means an address scan at
 * the line's present speed. Otherwise Run saves the line's settings and time-outs, and for each
 * code sets the speed and lengthens the read time-out before trying the addresses. Finish then
 * either trims that time-out for the found device or puts the saved line back. Only TryAddresses
 * writes result_, and it stops at the first answer.
 */
#include "operations/scan_for_device_operation.h"

#include <algorithm>
#include <array>
#include <limits>

#include "protocol/records/device_records.h"
#include "protocol/session_operations.h"
#include "settings/localization.h"
#include "settings/text_format.h"

namespace trv {
namespace {

// The usual speeds first: the default, then the fastest, then from the slowest upwards.
constexpr std::array<std::uint32_t, 10> kSpeedScanOrder{3, 9, 0, 8, 7, 6, 5, 4, 2, 1};
constexpr unsigned kLowestSlaveAddress = 1;
constexpr unsigned kHighestSlaveAddress = 247;

// The sum is taken in 64 bits and then clamped: 4294967000 plus 2000 gives 4294967295 instead of
// wrapping.
std::uint32_t SaturatingAdd(std::uint32_t a, std::uint64_t b) {
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(a + b, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

SScanPlan SpeedScanPlan(std::uint8_t address, std::uint32_t callDelayMs) {
    SScanPlan plan;
    plan.speedCodes.assign(kSpeedScanOrder.begin(), kSpeedScanOrder.end());
    plan.firstAddress = address;
    plan.lastAddress = address;
    plan.callDelayMs = callDelayMs;
    return plan;
}

SScanPlan SpeedScanPlanOf(const CConfigurationData& configuration) {
    // The low byte of the configured address is the device's address, as in every request.
    return SpeedScanPlan(static_cast<std::uint8_t>(configuration.device_address & 0xFFu),
                         configuration.call_delay);
}

std::optional<SScanPlan> AddressScanPlan(unsigned first, unsigned last) {
    // Rejects, for example, (0, 10) and (20, 10).
    if (first < kLowestSlaveAddress || first > last || last > kHighestSlaveAddress)
        return std::nullopt;
    SScanPlan plan;
    plan.firstAddress = static_cast<std::uint8_t>(first);
    plan.lastAddress = static_cast<std::uint8_t>(last);
    // The plan leaves speedCodes empty, so Run takes the address-scan path.
    return plan;
}

CScanForDeviceOperation::CScanForDeviceOperation(CModBusHelper& session, SScanPlan plan)
    : CLongRunDeviceOperation(&session), session_(session), plan_(std::move(plan)) {
    // Guarded so that last below first gives 0, not a wrapped count. A speed scan has 10 codes at
    // 1 address, so 10 tries; addresses 1 to 247 give 247.
    const unsigned addresses =
        plan_.lastAddress >= plan_.firstAddress ? plan_.lastAddress - plan_.firstAddress + 1u : 0u;
    const unsigned speeds =
        plan_.speedCodes.empty() ? 1u : static_cast<unsigned>(plan_.speedCodes.size());
    ProgressState().SetTotal(speeds * addresses);
}

std::string CScanForDeviceOperation::TryText(std::uint32_t baudRate, unsigned address) const {
    CLocalization* texts = GetLocalization();
    if (plan_.speedCodes.empty())
        return FormatText(texts->GetText("IDS_CONSOLE_SCANNING_ADDRESS", 3127), address);
    return FormatText(texts->GetText("IDS_CONSOLE_SCANNING_SPEED", 3126), baudRate);
}

bool CScanForDeviceOperation::Run(CEvent* stopEvent) {
    Start(stopEvent);
    if (IsStopped()) return false;
    if (plan_.speedCodes.empty()) {
        DCB line;
        // The rate only feeds the result's speed code; it is 0 when the settings cannot be read.
        TryAddresses(session_.ReadSettings(line) ? line.BaudRate : 0);
        return !IsStopped();
    }
    // Changing the speed under a modem would only break its connection.
    if (session_.GetConnectionMode() == ConnectionMode::Modem) return !IsStopped();
    SLine before;
    // Saved before any change, so Finish can put them back.
    if (!session_.ReadSettings(before.settings) || !session_.ReadTimeouts(before.timeouts))
        return !IsStopped();  // no open port: nothing to try
    for (const std::uint32_t code : plan_.speedCodes) {
        const std::uint32_t rate = BaudRateOfSpeedCode(code);
        // An unknown code or a failed setting skips this speed.
        if (rate == 0 || !SetSpeed(before.settings, rate)) {
            // An answer now would come at a speed other than the one this try stands for.
            continue;
        }
        // Ends at the first answer or on a stop; Finish runs in both cases.
        if (TryAddresses(rate) || IsStopped()) break;
    }
    Finish(before);
    return !IsStopped();
}

bool CScanForDeviceOperation::SetSpeed(const DCB& base, std::uint32_t baudRate) {
    DCB line = base;
    line.BaudRate = baudRate;
    if (!session_.SetSettings(line, true)) return false;
    COMMTIMEOUTS timeouts;
    // Read again after the speed is set. With a constant of 500 and a delay of 100, the padded
    // constant is 700.
    if (!session_.ReadTimeouts(timeouts)) return false;
    timeouts.ReadTotalTimeoutConstant =
        SaturatingAdd(timeouts.ReadTotalTimeoutConstant, 2ull * plan_.callDelayMs);
    return session_.SetTimeouts(timeouts);
}

bool CScanForDeviceOperation::TryAddresses(std::uint32_t baudRate) {
    for (unsigned address = plan_.firstAddress; address <= plan_.lastAddress; ++address) {
        COperationProgress& progress = ProgressState();
        progress.BeginItem(TryText(baudRate, address));
        const auto slaveId = GetSlaveId(session_, static_cast<std::uint8_t>(address), &StopEvent());
        // A try cut short by a stop is neither counted nor ended; an unanswered one is counted as
        // failed.
        if (slaveId || !IsStopped()) {
            progress.AddDone(1);
            progress.EndItem(slaveId ? EItemOutcome::Done : EItemOutcome::Failed);
        }
        if (slaveId) {
            result_.found = true;
            result_.speedCode = SpeedCodeOfBaudRate(baudRate);
            result_.address = static_cast<std::uint8_t>(address);
            result_.slaveId = *slaveId;
            return true;
        }
        if (IsStopped()) return false;
    }
    return false;
}

void CScanForDeviceOperation::Finish(const SLine& before) {
    if (result_.found) {
        // The link of a direct connection adds the response delay once.
        COMMTIMEOUTS timeouts;
        if (session_.ReadTimeouts(timeouts)) {
            // The clamp keeps this from going below zero; 700 less 100 leaves 600, which is the
            // delay added once.
            timeouts.ReadTotalTimeoutConstant -=
                std::min(timeouts.ReadTotalTimeoutConstant, plan_.callDelayMs);
            session_.SetTimeouts(timeouts);
        }
        return;
    }
    // Reached when no address answered at any speed, or the scan was cancelled.
    session_.SetSettings(before.settings, false);
    session_.SetTimeouts(before.timeouts);
}

}  // namespace trv
