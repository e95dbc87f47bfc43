#include "ui/widgets/notify_bridge.h"

namespace trv::ui {

CNotifyBridge::CNotifyBridge(QObject* parent)
    : QObject(parent), notifier_(receiver_.Ready().Fd(), QSocketNotifier::Read) {
    connect(&notifier_, &QSocketNotifier::activated, this, &CNotifyBridge::Drain);
}

void CNotifyBridge::Drain() {
    // The event stays readable while messages wait; Take() resets it with the last one.
    while (const auto message = receiver_.Take()) Q_EMIT Notified(*message);
}

}  // namespace trv::ui
