#include <memory>
#include <mutex>
#include <utility>

#include "link/modbus_helper.h"

namespace trv {
namespace {

std::mutex g_sessionLock;
// Deleted by DestroyModBusHelper at every orderly end. A process that ends without it (the
// window's toolkit calls exit() when the display goes away) leaves the session to the system,
// which closes the port: closing it from a static destructor would wait for the bus with the
// thread's cancel alert, a thread-local object that is gone before any static one.
CModBusHelper* g_session = nullptr;

}  // namespace

CModBusHelper* GetModBusHelper() {
    std::lock_guard guard(g_sessionLock);
    if (!g_session) g_session = new CModBusHelper();
    return g_session;
}

void DestroyModBusHelper() {
    std::unique_ptr<CModBusHelper> session;
    {
        std::lock_guard guard(g_sessionLock);
        session.reset(std::exchange(g_session, nullptr));
    }
    // Closing may wait for a transfer to abort; not under the lock others need to find it gone.
}

}  // namespace trv
