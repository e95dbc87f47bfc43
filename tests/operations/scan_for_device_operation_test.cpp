// Looking for the simulated device: across the speeds (the device takes only what is sent at its
// own speed), across addresses, cancelled in the middle, and where a scan must not run.

#include "operations/scan_for_device_operation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "protocol/session_operations.h"
#include "tests/protocol/sim_session.h"

namespace trv {
namespace {

using namespace std::chrono_literals;
using test::kSimSlave;

constexpr std::uint32_t kCallDelayMs = 5;

class DeviceScan : public test::SessionOnSim {
protected:
    // The device answers at bitsPerSecond only; the session starts at 9600 bit/s with its own
    // time-outs, which a scan that does not find the device must give back.
    void StartAt(unsigned bitsPerSecond, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--strict-speed", "--speed",
                                         std::to_string(bitsPerSecond)};
        args.insert(args.end(), extra.begin(), extra.end());
        Start(args, kStartTimeoutMs);
        // One attempt per speed keeps the scan short; a try that gets no answer is the point here.
        Session().SetRetryCount(0);
        ASSERT_TRUE(Session().ReadSettings(before_));
        ASSERT_TRUE(Session().ReadTimeouts(beforeTimeouts_));
    }

    // The speeds the device heard requests at, in the order they first came.
    std::vector<unsigned> IgnoredSpeeds() {
        std::vector<unsigned> speeds;
        for (const std::string& line : Sim().LogLines()) {
            const auto at = line.find("ignored speed ");
            if (at == std::string::npos) continue;
            const unsigned speed = static_cast<unsigned>(std::stoul(line.substr(at + 14)));
            if (speeds.empty() || speeds.back() != speed) speeds.push_back(speed);
        }
        return speeds;
    }

    void ExpectLineAsBefore() {
        DCB now;
        COMMTIMEOUTS timeouts;
        ASSERT_TRUE(Session().ReadSettings(now));
        ASSERT_TRUE(Session().ReadTimeouts(timeouts));
        EXPECT_EQ(now.BaudRate, before_.BaudRate);
        EXPECT_EQ(timeouts, beforeTimeouts_);
    }

    static constexpr std::uint32_t kStartTimeoutMs = 1234;
    DCB before_;
    COMMTIMEOUTS beforeTimeouts_;
};

TEST_F(DeviceScan, FindsTheDevicesSpeedAfterTheSpeedsBeforeItInTheScanOrder) {
    StartAt(19200);
    CScanForDeviceOperation scan(Session(), SpeedScanPlan(kSimSlave, kCallDelayMs));
    EXPECT_TRUE(scan.Run(nullptr));
    const SScanResult& result = scan.Result();
    EXPECT_TRUE(result.found);
    EXPECT_EQ(result.speedCode, 5);
    EXPECT_EQ(result.address, kSimSlave);
    EXPECT_EQ(result.slaveId.rfind("TRV-340 V", 0), 0u) << result.slaveId;
    EXPECT_EQ(IgnoredSpeeds(), (std::vector<unsigned>{9600, 115200, 1200, 57600, 38400, 28800}));
    const SOperationProgress progress = scan.Progress();
    EXPECT_EQ(progress.done, 7u);
    EXPECT_EQ(progress.total, 10u);
    EXPECT_NE(progress.current.find("19200"), std::string::npos) << progress.current;
    ASSERT_EQ(progress.outcomes.size(), 7u);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(progress.outcomes[i].outcome, EItemOutcome::Failed) << i;
    EXPECT_EQ(progress.outcomes[6], (SItemOutcome{progress.current, EItemOutcome::Done}));

    // The line stays at the device's speed, with the response delay added once.
    DCB line;
    COMMTIMEOUTS timeouts;
    ASSERT_TRUE(Session().ReadSettings(line));
    ASSERT_TRUE(Session().ReadTimeouts(timeouts));
    EXPECT_EQ(line.BaudRate, 19200u);
    EXPECT_EQ(timeouts.ReadTotalTimeoutConstant,
              TimeoutsFromLineSettings(line).ReadTotalTimeoutConstant + kCallDelayMs);
    EXPECT_TRUE(ReadNetParameters(Session(), kSimSlave, nullptr));
}

TEST_F(DeviceScan, ACancelEndsTheScanAtOnceAndGivesTheLineBack) {
    StartAt(2400);
    CScanForDeviceOperation scan(Session(), SpeedScanPlan(kSimSlave, kCallDelayMs));
    std::promise<bool> returned;
    std::thread worker([&] { returned.set_value(scan.Run(nullptr)); });
    // The second speed's request has reached the device; its answer would never come.
    ASSERT_TRUE(Sim().WaitForLog("ignored speed 115200"));
    scan.Cancel();
    auto result = returned.get_future();
    const bool finished = result.wait_for(30s) == std::future_status::ready;
    worker.join();
    ASSERT_TRUE(finished);
    EXPECT_FALSE(result.get());
    EXPECT_FALSE(scan.Result().found);
    // The first try ended unanswered; the cancelled second one has no outcome.
    EXPECT_EQ(scan.Progress().done, 1u);
    EXPECT_NE(scan.Progress().current.find("115200"), std::string::npos);
    EXPECT_EQ(IgnoredSpeeds(), (std::vector<unsigned>{9600, 115200}));
    ExpectLineAsBefore();
}

TEST_F(DeviceScan, TheAddressScanFindsTheDevicesAddressAtThePresentSpeed) {
    StartAt(9600, {"--address", "5"});
    COMMTIMEOUTS quick = beforeTimeouts_;
    quick.ReadTotalTimeoutConstant = 300;  // four addresses go unanswered first
    ASSERT_TRUE(Session().SetTimeouts(quick));
    beforeTimeouts_ = quick;
    const auto plan = AddressScanPlan(1, 8);
    ASSERT_TRUE(plan);
    CScanForDeviceOperation scan(Session(), *plan);
    EXPECT_TRUE(scan.Run(nullptr));
    EXPECT_TRUE(scan.Result().found);
    EXPECT_EQ(scan.Result().address, 5);
    EXPECT_EQ(scan.Result().speedCode, 3);
    EXPECT_EQ(scan.Progress().done, 5u);
    EXPECT_EQ(scan.Progress().total, 8u);
    EXPECT_EQ(LogCount("ignored other-address"), 4u);
    ExpectLineAsBefore();
}

TEST_F(DeviceScan, ASpeedScanInModemModeTriesNothing) {
    StartAt(9600);
    Session().SetConnectionMode(ConnectionMode::Modem);
    CScanForDeviceOperation scan(Session(), SpeedScanPlan(kSimSlave, kCallDelayMs));
    EXPECT_TRUE(scan.Run(nullptr));
    EXPECT_FALSE(scan.Result().found);
    EXPECT_EQ(scan.Progress().done, 0u);
    EXPECT_EQ(scan.Progress().current, "");
    Session().SetConnectionMode(ConnectionMode::Direct);
    ExpectLineAsBefore();
}

TEST(DeviceScanWithoutPort, NothingIsFound) {
    CModBusHelper session;
    for (const SScanPlan& plan : {SpeedScanPlan(kSimSlave, 0), *AddressScanPlan(1, 3)}) {
        CScanForDeviceOperation scan(session, plan);
        EXPECT_TRUE(scan.Run(nullptr));
        EXPECT_FALSE(scan.Result().found);
    }
}

TEST(DeviceScanPlans, AddressRangesStayWithinTheSlaveAddresses) {
    struct Range {
        unsigned first, last;
        bool valid;
    };
    for (const Range r : {Range{1, 247, true}, Range{16, 16, true}, Range{0, 5, false},
                          Range{5, 4, false}, Range{1, 248, false}, Range{300, 300, false}}) {
        const auto plan = AddressScanPlan(r.first, r.last);
        EXPECT_EQ(plan.has_value(), r.valid) << r.first << "-" << r.last;
        if (plan) {
            EXPECT_TRUE(plan->speedCodes.empty());
        }
    }
    CConfigurationData configuration;
    configuration.device_address = 0x0121;  // the low byte is the address
    configuration.call_delay = 40;
    const SScanPlan plan = SpeedScanPlanOf(configuration);
    EXPECT_EQ(plan.firstAddress, 0x21);
    EXPECT_EQ(plan.lastAddress, 0x21);
    EXPECT_EQ(plan.callDelayMs, 40u);
    EXPECT_EQ(plan.speedCodes, (std::vector<std::uint32_t>{3, 9, 0, 8, 7, 6, 5, 4, 2, 1}));
}

}  // namespace
}  // namespace trv
