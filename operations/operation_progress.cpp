/*
 * Keeps one SOperationProgress under a mutex: every setter is a small change run through Update,
 * which applies it under the lock and then hands the listener a copy of the new state.
 */
#include "operations/operation_progress.h"

namespace trv {

unsigned FilePercent(std::uint64_t done, std::uint64_t size) {
    if (size == 0) return 100;
    // Integer division truncates: 1023 of 2048 gives 49.
    return static_cast<unsigned>(done * 100 / size);
}

SOperationProgress COperationProgress::Snapshot() const {
    std::lock_guard guard(lock_);
    return state_;
}

void COperationProgress::SetListener(Listener listener) {
    std::lock_guard guard(lock_);
    listener_ = std::move(listener);
}

void COperationProgress::Update(const std::function<void(SOperationProgress&)>& change) {
    Listener listener;
    SOperationProgress now;
    {
        std::lock_guard guard(lock_);
        change(state_);
        if (!listener_) return;
        // Listener and state are copied so the call below works on values no other thread can
        // change.
        listener = listener_;
        now = state_;
    }
    // Outside the lock: a listener may read a snapshot or cancel the operation.
    listener(now);
}

void COperationProgress::Reset() {
    // Only the state is cleared; the listener set before stays.
    Update([](SOperationProgress& p) { p = SOperationProgress(); });
}

void COperationProgress::SetTotal(std::uint64_t total) {
    Update([total](SOperationProgress& p) { p.total = total; });
}

void COperationProgress::AddTotal(std::uint64_t units) {
    Update([units](SOperationProgress& p) { p.total += units; });
}

void COperationProgress::BeginItem(const std::string& text, std::uint64_t size) {
    Update([&text, size](SOperationProgress& p) {
        // currentDone restarts at zero for each item, while done keeps counting across items.
        p.current = text;
        p.currentDone = 0;
        p.currentSize = size;
    });
}

void COperationProgress::SetCurrentDone(std::uint64_t bytes) {
    Update([bytes](SOperationProgress& p) { p.currentDone = bytes; });
}

void COperationProgress::Advance(std::uint64_t bytes) {
    Update([bytes](SOperationProgress& p) {
        p.currentDone += bytes;
        p.done += bytes;
    });
}

void COperationProgress::AddDone(std::uint64_t units) {
    Update([units](SOperationProgress& p) { p.done += units; });
}

void COperationProgress::EndItem(EItemOutcome outcome) {
    // The outcome is filed under the text of the item current now, so EndItem belongs after that
    // item's BeginItem.
    Update([outcome](SOperationProgress& p) { p.outcomes.push_back({p.current, outcome}); });
}

std::uint64_t COperationProgress::CurrentDone() const {
    std::lock_guard guard(lock_);
    return state_.currentDone;
}

}  // namespace trv
