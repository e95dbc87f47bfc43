// The device image against the simulated device, in-process, as a window would use it: read the
// whole device, write a changed configuration by the write plan, read it back, compare.

#include <gtest/gtest.h>

#include <memory>

#include "device_image/device_image.h"
#include "device_image/image_fields.h"
#include "device_image/write_plan.h"
#include "platform/event.h"
#include "tests/protocol/sim_session.h"

namespace trv {
namespace {

class DeviceImageOnSim : public test::SessionOnSim {
protected:
    // Reads the whole simulated slave into image. stop_ is never set, so nothing cancels the read.
    // An empty optional means success.
    std::optional<SDeviceFailure> Read(SDeviceImage& image) {
        return ReadDeviceImage(Session(), test::kSimSlave, stop_, image, {});
    }
    CEvent stop_;
};

TEST_F(DeviceImageOnSim, WrittenConfigurationReadsBackAsWritten) {
    Start();
    SDeviceImage device;
    ASSERT_FALSE(Read(device));
    EXPECT_FALSE(device.slaveId.empty());

    const std::unique_ptr<CConfigurationData> c = GetConfiguration()->Clone();
    // The configuration is first loaded from the device as read. The four changes then touch the
    // 0-based channel 2, the common block through the polling interval, and current input 1,
    // leaving the network block alone.
    StoreDeviceImage(device, *c);
    c->channels[2].name = "Pump 3";
    c->channels[2].archiving_state = 1;
    c->polling_interval = 500;
    c->currentChannels[1].max_phisical = 42.5f;
    SWritePlan plan;
    plan.image = ImageToWrite(*c, device);
    plan.changes = CompareImages(device, plan.image);
    // Differs takes the 1-based number, so the 0-based channels[2] is checked as channel 3.
    EXPECT_TRUE(Differs(plan.changes, EImageBlock::Channel, 3));
    EXPECT_TRUE(Differs(plan.changes, EImageBlock::Common));
    EXPECT_FALSE(Differs(plan.changes, EImageBlock::Network));

    std::vector<std::string> steps;
    const SWriteOutcome outcome =
        WritePlan(Session(), test::kSimSlave, *c, plan, stop_, [&steps](const std::string& s) { steps.push_back(s); });
    ASSERT_FALSE(outcome.failure) << FailureText(*outcome.failure);
    // The blocks are written in the order Common, Channels, CurrentInputs. Network is absent,
    // matching the block that had no change.
    EXPECT_EQ(outcome.written, (std::vector<EWritten>{EWritten::Common, EWritten::Channels, EWritten::CurrentInputs}));
    EXPECT_EQ(outcome.slave, test::kSimSlave);
    EXPECT_FALSE(steps.empty());

    SDeviceImage readBack;
    ASSERT_FALSE(Read(readBack));
    // The plan's image is passed through ImageAsReadBack before the compare, because the reading
    // rules change some values that were written.
    EXPECT_TRUE(CompareImages(ImageAsReadBack(plan.image), readBack).empty());
    EXPECT_EQ(readBack.channels[2].name, "Pump 3");
    EXPECT_EQ(readBack.common.pollingPeriod, 500);
}

}  // namespace
}  // namespace trv
