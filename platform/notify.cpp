/*
 * Keeps a process-wide registry from handles to live receivers, guarded by one mutex. PostNotify
 * looks a handle up and appends to that receiver's queue while still holding the registry lock;
 * the receiver's destructor erases itself under the same lock, so a receiver is never destroyed
 * during a post. Each queue has its own lock and an event that is set while the queue is
 * non-empty.
 */
#include "platform/notify.h"

#include <unordered_map>

namespace trv {
namespace {

struct SRegistry {
    std::mutex lock;
    std::unordered_map<NotifyHandle, CNotifyReceiver*> receivers;
    NotifyHandle lastHandle = 0;
};

// Never destroyed: receivers owned by static objects may still deregister during exit.
SRegistry& Registry() {
    static SRegistry* registry = new SRegistry;
    return *registry;
}

}  // namespace

CNotifyReceiver::CNotifyReceiver() {
    SRegistry& r = Registry();
    std::lock_guard guard(r.lock);
    // Handles start at 1 and only grow, so 0 never names a receiver and no handle comes back.
    handle_ = ++r.lastHandle;
    r.receivers[handle_] = this;
}

CNotifyReceiver::~CNotifyReceiver() {
    SRegistry& r = Registry();
    std::lock_guard guard(r.lock);
    r.receivers.erase(handle_);
}

bool CNotifyReceiver::Append(const SNotifyMessage& message) {
    std::lock_guard guard(lock_);
    // A full queue drops the message, and the post reports false.
    if (queue_.size() >= kQueueLimit) return false;
    queue_.push_back(message);
    ready_.Set();
    return true;
}

std::optional<SNotifyMessage> CNotifyReceiver::Take() {
    std::lock_guard guard(lock_);
    if (queue_.empty()) return std::nullopt;
    SNotifyMessage message = queue_.front();
    queue_.pop_front();
    // The reset happens under lock_, so an Append that sets the event cannot slip in between and
    // leave messages with the event cleared.
    if (queue_.empty()) ready_.Reset();
    return message;
}

std::optional<SNotifyMessage> CNotifyReceiver::Wait(std::chrono::milliseconds timeout) {
    if (!ready_.Wait(timeout)) return std::nullopt;
    return Take();
}

bool PostNotify(NotifyHandle receiver, unsigned message, std::uintptr_t wParam,
                std::intptr_t lParam) {
    if (receiver == 0) return false;
    SRegistry& r = Registry();
    // Held while appending, so that the receiver cannot be destroyed in between.
    std::lock_guard guard(r.lock);
    const auto found = r.receivers.find(receiver);
    // The locks are always taken registry first, then the receiver's lock_.
    return found != r.receivers.end() && found->second->Append({message, wParam, lParam});
}

bool IsNotifyReceiver(NotifyHandle receiver) {
    SRegistry& r = Registry();
    std::lock_guard guard(r.lock);
    return r.receivers.count(receiver) != 0;
}

}  // namespace trv
