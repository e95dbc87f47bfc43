#pragma once
// CNotifyBridge: a receiver of the core's numbered notifications on the user-interface thread.
//
// It owns a notification receiver (its Handle() is what workers post to) and watches the
// receiver's event descriptor with a QSocketNotifier, so that every message a worker posts
// arrives as the Notified signal in the event loop of the thread that made the bridge; no worker
// ever calls into a widget.

#include <QObject>
#include <QSocketNotifier>

#include "platform/notify.h"

namespace trv::ui {

class CNotifyBridge : public QObject {
    Q_OBJECT
public:
    explicit CNotifyBridge(QObject* parent = nullptr);

    NotifyHandle Handle() const { return receiver_.Handle(); }

Q_SIGNALS:
    void Notified(const trv::SNotifyMessage& message);

private:
    void Drain();

    CNotifyReceiver receiver_;
    QSocketNotifier notifier_;
};

}  // namespace trv::ui
