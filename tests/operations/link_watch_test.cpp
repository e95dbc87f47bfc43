// The connection indicator's rules: which codes show the link inactive, active or leave it as it
// was, when a silence is long enough for a complete re-read (299 against 300 seconds), and what
// the first answer after start-up, a stop or an address change brings.

#include "operations/link_watch.h"

#include <gtest/gtest.h>

namespace trv {
namespace {

using EIndicator = SLinkReaction::EIndicator;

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
        EXPECT_EQ(watch.OnExchange(c.bus, c.modem).indicator, c.indicator)
            << static_cast<int>(c.bus) << "/" << static_cast<int>(c.modem);
    }
}

TEST(LinkWatch, TheFirstAnswerReadsEverythingOnceAndACancelChangesNothing) {
    CLinkWatch watch;
    const SLinkReaction cancelled = watch.OnExchange(BusError::Cancelled, ModemError::None);
    EXPECT_FALSE(cancelled.readAll);
    EXPECT_EQ(watch.State(), ELinkState::NeverConnected);
    EXPECT_TRUE(watch.OnExchange(BusError::None, ModemError::None).readAll);
    EXPECT_EQ(watch.State(), ELinkState::Connected);
    EXPECT_FALSE(watch.OnExchange(BusError::None, ModemError::None).readAll);
}

TEST(LinkWatch, ASilenceOf300SecondsReReadsAndOf299DoesNot) {
    for (const int silent : {299, 300, 301}) {
        CLinkWatch watch;
        watch.OnExchange(BusError::None, ModemError::None);  // connected, first read done
        const SLinkReaction lost = watch.OnExchange(BusError::Timeout, ModemError::None);
        EXPECT_TRUE(lost.startLossTimer);
        EXPECT_EQ(watch.State(), ELinkState::Lost);
        bool running = true;
        for (int tick = 0; tick < silent && running; ++tick) {
            running = watch.OnLossTick();
            // Later failures do not start the timer again.
            EXPECT_FALSE(watch.OnExchange(BusError::Timeout, ModemError::None).startLossTimer);
        }
        EXPECT_EQ(running, silent < 300) << silent;
        EXPECT_EQ(watch.LostSeconds(), std::min(silent, 300));
        const SLinkReaction back = watch.OnExchange(BusError::None, ModemError::None);
        EXPECT_EQ(back.readAll, silent >= 300) << silent;
        EXPECT_TRUE(back.stopLossTimer);
        EXPECT_EQ(watch.State(), ELinkState::Restored);
        EXPECT_EQ(watch.LostSeconds(), 0);
        EXPECT_FALSE(watch.OnExchange(BusError::None, ModemError::None).readAll) << "once";
    }
}

TEST(LinkWatch, AfterAStopTheFirstAnswerIdentifiesTheDeviceUntilTheRequestIsTaken) {
    CLinkWatch watch;
    EXPECT_FALSE(watch.OnExchange(BusError::None, ModemError::None).identify) << "start-up identifies by itself";
    watch.OnStop();
    EXPECT_EQ(watch.State(), ELinkState::NeverConnected);
    EXPECT_TRUE(watch.OnExchange(BusError::None, ModemError::None).identify);
    EXPECT_TRUE(watch.OnExchange(BusError::None, ModemError::None).identify) << "the queue was full";
    watch.IdentificationPosted();
    EXPECT_FALSE(watch.OnExchange(BusError::None, ModemError::None).identify);
}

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
