/*
 * Keeps a process-wide map from thread id to that thread's alert, so that one thread can raise or
 * lower another thread's alert by its id. Each thread's alert is a thread_local that is created,
 * and so registered, on its first Current() call, and that removes itself from the map when the
 * thread ends.
 */
#include "link/thread_alert.h"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace trv {
namespace {

struct SRegistry {
    std::mutex lock;
    std::unordered_map<std::thread::id, CThreadAlert*> alerts;
};

// Never destroyed: threads may still end (and deregister) while static objects are destroyed.
SRegistry& Registry() {
    static SRegistry* registry = new SRegistry;
    return *registry;
}

}  // namespace

CThreadAlert::CThreadAlert() : owner_(std::this_thread::get_id()) {
    SRegistry& r = Registry();
    std::lock_guard guard(r.lock);
    r.alerts[owner_] = this;
}

CThreadAlert::~CThreadAlert() {
    SRegistry& r = Registry();
    std::lock_guard guard(r.lock);
    r.alerts.erase(owner_);
}

CThreadAlert& CThreadAlert::Current() {
    // The first call in a thread constructs the alert, which registers it.
    thread_local CThreadAlert alert;
    return alert;
}

bool CThreadAlert::Raise(std::thread::id thread) {
    SRegistry& r = Registry();
    std::lock_guard guard(r.lock);
    const auto found = r.alerts.find(thread);
    if (found == r.alerts.end()) return false;
    // Set under the registry lock, so the alert cannot be destroyed between the find and the Set.
    found->second->event_.Set();
    return true;
}

void CThreadAlert::Withdraw(std::thread::id thread) {
    SRegistry& r = Registry();
    std::lock_guard guard(r.lock);
    const auto found = r.alerts.find(thread);
    if (found != r.alerts.end()) found->second->event_.Reset();
}

bool CThreadAlert::Consume() {
    if (!event_.IsSet()) return false;
    event_.Reset();
    return true;
}

}  // namespace trv
