// The connection indicator's rules: which codes show the link inactive, active or leave it as it
// was, when a silence is long enough for a complete re-read (299 against 300 seconds), and what
// the first answer after start-up, a stop or an address change brings.

#include "operations/link_watch.h"

#include <gtest/gtest.h>

#include <optional>

namespace trv {
namespace {

using EIndicator = SLinkReaction::EIndicator;

// Each case starts from a fresh watch, so the indicator comes from that single exchange. A cancel
// leaves the indicator unchanged only when the other code is not a failure of its own.
TEST(LinkWatch, CodesDecideTheIndicator) {
    struct Case {
        BusError bus;
        ModemError modem;
        EIndicator indicator;
    };
    const Case cases[] = {
        {BusError::None, ModemError::None, EIndicator::Active},
        {BusError::IllegalDataAddress, ModemError::None, EIndicator::Active},  // the device answered
        {BusError::ChecksumError, ModemError::None, EIndicator::Active},
        {BusError::NoMoreFiles, ModemError::None, EIndicator::Active},
        {BusError::WriteError, ModemError::None, EIndicator::Inactive},
        {BusError::ReadError, ModemError::None, EIndicator::Inactive},
        {BusError::Uninitialized, ModemError::None, EIndicator::Inactive},
        {BusError::PortNotOpened, ModemError::None, EIndicator::Inactive},
        {BusError::Timeout, ModemError::None, EIndicator::Inactive},
        {BusError::None, ModemError::Timeout, EIndicator::Inactive},
        {BusError::None, ModemError::ReadError, EIndicator::Inactive},
        {BusError::None, ModemError::WriteError, EIndicator::Inactive},
        {BusError::None, ModemError::NoModemClient, EIndicator::Inactive},
        {BusError::None, ModemError::PortNotOpened, EIndicator::Inactive},
        {BusError::None, ModemError::InvalidAnswer, EIndicator::Active},
        {BusError::Cancelled, ModemError::None, EIndicator::Unchanged},
        {BusError::None, ModemError::Cancelled, EIndicator::Unchanged},
        {BusError::Timeout, ModemError::Cancelled, EIndicator::Inactive},  // the failure counts first
    };
    for (const Case& c : cases) {
        CLinkWatch watch;
        // The two codes are streamed as integers so that a failing expectation names its case.
        EXPECT_EQ(watch.OnExchange(c.bus, c.modem).indicator, c.indicator)
            << static_cast<int>(c.bus) << "/" << static_cast<int>(c.modem);
    }
}

// A cancel on a watch that never connected asks for no read and leaves the state at
// NeverConnected. The first real answer asks for a complete read and moves the state to Connected,
// and the next answer asks for none.
TEST(LinkWatch, TheFirstAnswerReadsEverythingOnceAndACancelChangesNothing) {
    CLinkWatch watch;
    const SLinkReaction cancelled = watch.OnExchange(BusError::Cancelled, ModemError::None);
    EXPECT_FALSE(cancelled.readAll);
    EXPECT_EQ(watch.State(), ELinkState::NeverConnected);
    EXPECT_TRUE(watch.OnExchange(BusError::None, ModemError::None).readAll);
    EXPECT_EQ(watch.State(), ELinkState::Connected);
    EXPECT_FALSE(watch.OnExchange(BusError::None, ModemError::None).readAll);
}

// Each OnLossTick counts one second of silence. Once 300 were counted it returns false, so the
// loop below stops there and a silence of 301 ends with 300 counted, as std::min(silent, 300)
// expects.
TEST(LinkWatch, ASilenceOf300SecondsReReadsAndOf299DoesNot) {
    for (const int silent : {299, 300, 301}) {
        CLinkWatch watch;
        watch.OnExchange(BusError::None, ModemError::None);  // connected, first read done
        const SLinkReaction lost = watch.OnExchange(BusError::Timeout, ModemError::None);
        EXPECT_TRUE(lost.startLossTimer);
        EXPECT_EQ(watch.State(), ELinkState::Lost);
        bool running = true;
        // The loop ends early once OnLossTick reports that the timer stopped; for 301 it runs 300
        // ticks, not 301.
        for (int tick = 0; tick < silent && running; ++tick) {
            running = watch.OnLossTick();
            // Later failures do not start the timer again.
            EXPECT_FALSE(watch.OnExchange(BusError::Timeout, ModemError::None).startLossTimer);
        }
        // After 299 ticks the timer still runs; for 300 and 301 the 300th tick already returned
        // false.
        EXPECT_EQ(running, silent < 300) << silent;
        EXPECT_EQ(watch.LostSeconds(), std::min(silent, 300));
        // The answer after a loss always stops the timer, resets the count to zero and sets the
        // state to Restored. It asks for a complete read only when the silence reached 300
        // seconds.
        const SLinkReaction back = watch.OnExchange(BusError::None, ModemError::None);
        EXPECT_EQ(back.readAll, silent >= 300) << silent;
        EXPECT_TRUE(back.stopLossTimer);
        EXPECT_EQ(watch.State(), ELinkState::Restored);
        EXPECT_EQ(watch.LostSeconds(), 0);
        EXPECT_FALSE(watch.OnExchange(BusError::None, ModemError::None).readAll) << "once";
    }
}

// A successful exchange reports whether the watch wants the identification request posted now.
bool Identifies(CLinkWatch& watch) { return watch.OnExchange(BusError::None, ModemError::None).identify; }

// Builds a GetSlaveId request at address 1 carrying the given failure flag and codes, as
// IdentificationAnswered is handed it.
SDeviceRequest IdentityReply(bool failed, BusError bus, ModemError modem = ModemError::None) {
    SDeviceRequest reply = MakeDeviceRequest<EDeviceRequestType::GetSlaveId>(1);
    reply.failed = failed;
    reply.busError = bus;
    reply.modemError = modem;
    return reply;
}

// An identification posted before the first answer keeps that answer from asking again. After
// OnStop the first answer asks, and every later answer keeps asking until IdentificationPosted
// records that the queue took the request.
TEST(LinkWatch, AfterAStopTheFirstAnswerIdentifiesTheDeviceUntilTheRequestIsTaken) {
    CLinkWatch watch;
    watch.IdentificationPosted(0);
    EXPECT_FALSE(Identifies(watch)) << "start-up posted it by itself";
    watch.OnStop();
    EXPECT_EQ(watch.State(), ELinkState::NeverConnected);
    EXPECT_TRUE(Identifies(watch));
    EXPECT_TRUE(Identifies(watch)) << "the queue was full";
    watch.IdentificationPosted(0);
    EXPECT_FALSE(Identifies(watch));
}

// A progress window stops the queue, which drops what it holds: an identification posted before
// that stop and not answered by then is asked for again, one answered before is not.
TEST(LinkWatch, AnIdentificationTheQueueDroppedIsAskedForAgain) {
    CLinkWatch watch;
    // The number given is the count of queue stops at the time of posting. OnQueueStops with the
    // same count means no stop came since; a higher count means a stop dropped the request.
    watch.IdentificationPosted(3);
    watch.OnQueueStops(3);
    EXPECT_FALSE(Identifies(watch)) << "no stop since it was posted";
    watch.OnQueueStops(4);
    EXPECT_TRUE(Identifies(watch)) << "dropped by the stop";
    watch.IdentificationPosted(4);
    const SDeviceRequest answered = IdentityReply(false, BusError::None);
    watch.IdentificationAnswered(&answered);
    watch.OnQueueStops(5);
    EXPECT_FALSE(Identifies(watch)) << "answered before the stop";
}

// A reply that failed with a device code such as IllegalFunction settles the identification. A
// time-out, a cancel, a modem without an answer or a missing reply asks for it again at the next
// answer.
TEST(LinkWatch, AnIdentificationTheLineLostIsAskedForAgainOneTheDeviceRefusedIsNot) {
    const struct {
        const char* name;
        std::optional<SDeviceRequest> reply;
        bool askedAgain;
    } cases[] = {
        {"answered", IdentityReply(false, BusError::None), false},
        {"refused by the device", IdentityReply(true, BusError::IllegalFunction), false},
        {"timed out", IdentityReply(true, BusError::Timeout), true},
        {"cancelled", IdentityReply(true, BusError::Cancelled), true},
        {"modem gave no answer", IdentityReply(true, BusError::None, ModemError::Timeout), true},
        {"reply gone before it was taken", std::nullopt, true},
    };
    for (const auto& c : cases) {
        CLinkWatch watch;
        watch.IdentificationPosted(0);
        // An empty optional is passed as a null pointer, the case of a reply gone before it was
        // taken.
        watch.IdentificationAnswered(c.reply ? &*c.reply : nullptr);
        EXPECT_EQ(Identifies(watch), c.askedAgain) << c.name;
    }
}

// A complete read requested while stopped is done at the first answer after the stop, and only
// once.
TEST(LinkWatch, AnAddressChangeWhileStoppedReadsEverythingAtTheFirstAnswer) {
    CLinkWatch watch;
    watch.OnExchange(BusError::None, ModemError::None);
    watch.OnStop();
    watch.RequestReadAll();
    EXPECT_TRUE(watch.OnExchange(BusError::None, ModemError::None).readAll);
    EXPECT_FALSE(watch.OnExchange(BusError::None, ModemError::None).readAll);
}

}  // namespace
}  // namespace trv
