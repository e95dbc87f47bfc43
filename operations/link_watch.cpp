/*
 * Turns each exchange's error codes into reactions for the window: indicator, loss timer, full
 * re-read and identification request. OnExchange moves the link state and clears the silence
 * count, OnLossTick counts silent seconds, and the identification calls cycle a
 * Due/Posted/Answered state.
 */
#include "operations/link_watch.h"

namespace trv {

bool CLinkWatch::IsLineFailure(BusError bus, ModemError modem) {
    switch (bus) {
        case BusError::WriteError:
        case BusError::ReadError:
        case BusError::Uninitialized:
        case BusError::PortNotOpened:
        case BusError::Timeout:
            return true;
        default:
            break;
    }
    switch (modem) {
        case ModemError::Timeout:
        case ModemError::ReadError:
        case ModemError::WriteError:
        case ModemError::NoModemClient:
        case ModemError::PortNotOpened:
            return true;
        default:
            return false;
    }
}

SLinkReaction CLinkWatch::OnExchange(BusError bus, ModemError modem) {
    SLinkReaction reaction;
    if (IsLineFailure(bus, modem)) {
        reaction.indicator = SLinkReaction::EIndicator::Inactive;
        // Only a link that had answered becomes Lost; one that never answered stays
        // NeverConnected.
        if (state_ == ELinkState::Connected || state_ == ELinkState::Restored) state_ = ELinkState::Lost;
        // The timer starts only from zero, so repeated failures during one silence do not restart
        // the count.
        reaction.startLossTimer = lostSeconds_ == 0;
        return reaction;
    }
    if (bus == BusError::Cancelled || modem == ModemError::Cancelled) return reaction;

    reaction.indicator = SLinkReaction::EIndicator::Active;
    if (state_ == ELinkState::NeverConnected) {
        state_ = ELinkState::Connected;
    } else if (state_ == ELinkState::Lost) {
        state_ = ELinkState::Restored;
        // Example: after 120 silent ticks no re-read follows; after 300, where the count stops,
        // the first answer re-reads.
        reaction.readAll = lostSeconds_ >= kReReadSeconds;
    }
    reaction.stopLossTimer = true;
    lostSeconds_ = 0;
    // readAllPending_ starts true, so the first answer after start-up also asks for a full
    // re-read.
    if (readAllPending_) {
        readAllPending_ = false;
        reaction.readAll = true;
    }
    reaction.identify = identification_ == EIdentification::Due;
    return reaction;
}

void CLinkWatch::IdentificationPosted(std::uint64_t queueStops) {
    identification_ = EIdentification::Posted;
    postedAtQueueStops_ = queueStops;
}

void CLinkWatch::OnQueueStops(std::uint64_t queueStops) {
    // A different stop count means the queue was stopped after the post and dropped the request.
    if (identification_ == EIdentification::Posted && queueStops != postedAtQueueStops_)
        identification_ = EIdentification::Due;
}

void CLinkWatch::IdentificationAnswered(const SDeviceRequest* reply) {
    const bool lost = !reply || (reply->failed && (IsLineFailure(reply->busError, reply->modemError) ||
                                                   reply->busError == BusError::Cancelled ||
                                                   reply->modemError == ModemError::Cancelled));
    identification_ = lost ? EIdentification::Due : EIdentification::Answered;
}

bool CLinkWatch::OnLossTick() {
    // Example: at 299 a tick makes 300 and returns false, stopping the timer; the count never
    // exceeds 300.
    if (lostSeconds_ < kReReadSeconds) ++lostSeconds_;
    return lostSeconds_ < kReReadSeconds;
}

void CLinkWatch::OnStop() {
    identification_ = EIdentification::Due;
    state_ = ELinkState::NeverConnected;
    lostSeconds_ = 0;
}

}  // namespace trv
