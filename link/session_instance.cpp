#include <memory>
#include <mutex>

#include "link/modbus_helper.h"

namespace trv {
namespace {

std::mutex g_sessionLock;
std::unique_ptr<CModBusHelper> g_session;

}  // namespace

CModBusHelper* GetModBusHelper() {
    std::lock_guard guard(g_sessionLock);
    if (!g_session) g_session = std::make_unique<CModBusHelper>();
    return g_session.get();
}

void DestroyModBusHelper() {
    std::unique_ptr<CModBusHelper> session;
    {
        std::lock_guard guard(g_sessionLock);
        session.swap(g_session);
    }
    // Closing may wait for a transfer to abort; not under the lock others need to find it gone.
}

}  // namespace trv
