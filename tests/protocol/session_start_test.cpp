// Operations that cannot begin: without a session (no port chosen yet) they report 34 and fail;
// with their cancel event set they fail at once, with no exchange and no report.

#include <gtest/gtest.h>

#include "protocol/session_operations.h"
#include "sim_session.h"

namespace trv {
namespace {

using test::kSimSlave;

// The session never had a port chosen, so every kind of operation must fail without any device.
TEST(SessionNotStarted, EveryKindOfOperationFailsWithUninitialized) {
    CNotifyReceiver status;
    CModBusHelper session;
    // Reports go to this receiver so that the failure report can be taken afterwards.
    session.SetNotifyWindows(status.Handle(), 0);
    EXPECT_FALSE(ReadNetParameters(session, kSimSlave, nullptr));
    EXPECT_FALSE(ReadAllIndividualArchiveParameters(session, kSimSlave, nullptr));
    EXPECT_FALSE(ReadChannelOperationalParameters(session, kSimSlave, nullptr));
    EXPECT_FALSE(GetSlaveId(session, kSimSlave, nullptr));
    EXPECT_TRUE(GetDirectoryListing(session, kSimSlave, "\\*.*", true, nullptr).empty());
    EXPECT_FALSE(DeleteItem(session, kSimSlave, "\\A", true, false, nullptr));
    std::uint64_t fileDone = 0, totalDone = 0;
    SFileInfo entry;
    entry.size = 10;
    // ReadFile has no plain failure value; its result gives the kind of end and the bus error
    // separately.
    const auto r =
        ReadFile(session, kSimSlave, "\\F", 0, -1, fileDone, totalDone, false, &entry, nullptr);
    EXPECT_EQ(r.end, ECardCopyEnd::DeviceError);
    EXPECT_EQ(r.busError, BusError::Uninitialized);
    EXPECT_EQ(session.LastBusError(), BusError::Uninitialized);
    auto report = status.Take();
    ASSERT_TRUE(report);
    EXPECT_EQ(*report, (SNotifyMessage{WM_APP, 34, 0}));
}

class SessionCancelled : public test::SessionOnSim {};

TEST_F(SessionCancelled, ASetCancelEventMakesNoExchange) {
    Start();
    // The event is created already set, so every operation sees the cancel before its first
    // exchange.
    const CEvent cancel(true);
    // This drains the reports left over from Start, so the final check sees only the operations
    // below.
    Reports();
    const auto requests = LogCount("rx ");
    EXPECT_FALSE(ReadNetParameters(Session(), kSimSlave, &cancel));
    EXPECT_FALSE(WriteDateTime(Session(), kSimSlave, STrvDateTime{}, &cancel));
    EXPECT_FALSE(ReadChannelOperationalParameters(Session(), kSimSlave, &cancel));
    EXPECT_TRUE(GetDirectoryListing(Session(), kSimSlave, "\\*.*", true, &cancel).empty());
    EXPECT_TRUE(GetDirectoryListing(Session(), kSimSlave, "\\*.*", false, &cancel).empty());
    std::uint64_t fileDone = 0, totalDone = 0;
    SFileInfo entry;
    entry.size = 10;
    // ReadFile is tried with both values of its hold flag, and both must stop at the cancel.
    for (bool hold : {true, false}) {
        const auto r = ReadFile(Session(), kSimSlave, "\\F", 0, -1, fileDone, totalDone, hold,
                                &entry, &cancel);
        EXPECT_EQ(r.end, ECardCopyEnd::Cancelled) << hold;
    }
    // The same count of request lines before and after means nothing went out.
    EXPECT_EQ(LogCount("rx "), requests);
    EXPECT_TRUE(Reports().empty());
}

}  // namespace
}  // namespace trv
