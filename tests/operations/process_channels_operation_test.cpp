// The archive channel list against the simulated device: on a line that loses answers, a run in
// which an entry failed reports that failure's reason, also when a later entry succeeded (the
// window's message box told nothing otherwise).

#include "operations/process_channels_operation.h"

#include <gtest/gtest.h>

#include "tests/protocol/sim_session.h"

namespace trv {
namespace {

class ProcessChannels : public test::SessionOnSim {};

TEST_F(ProcessChannels, aFailedEntryKeepsItsReasonWhenALaterOneSucceeds) {
    // With this seed the device loses every answer about channels in the middle of the list and
    // none about the last ones.
    Start({"--faults", "drop=0.7,seed=10"}, 150);
    CProcessArciveChannelsOperation operation(Session(), test::kSimSlave,
                                              std::vector<std::uint16_t>{0, 1, 2, 3, 4, 5});
    ASSERT_TRUE(operation.Run(nullptr));
    operation.RunEnded();
    const std::vector<bool>& succeeded = operation.Succeeded();
    ASSERT_TRUE(operation.Failed());
    ASSERT_TRUE(succeeded.back());
    EXPECT_EQ(operation.Outcome().bus, BusError::Timeout);
}

}  // namespace
}  // namespace trv
