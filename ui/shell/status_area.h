#pragma once
// CStatusCtrl: the two lines below the pages. The state line shows the device state polled once
// a second; the error line shows the last failed exchange and keeps it for at least 7.5 seconds,
// clearing it with the first good exchange after that. Stopping the connection empties both.

#include <QWidget>

#include "link/bus_error.h"
#include "platform/notify.h"

class QLabel;
class QTimer;

namespace trv::ui {

class CNotifyBridge;

class CStatusCtrl : public QWidget {
    Q_OBJECT
public:
    static constexpr int kErrorHoldMs = 7500;

    explicit CStatusCtrl(QWidget* parent = nullptr);

    // Where the session posts its per-exchange reports and the queue its state replies.
    NotifyHandle NotifyTarget() const;

    QString StateLine() const;
    QString ErrorLine() const;

    // The connection was stopped: both lines empty.
    void OnConnectionStopped();
    // How long an error stays at least; 7.5 seconds unless a test shortens it.
    void SetErrorHold(int ms);

Q_SIGNALS:
    // After each decoded state: whether the device has a memory card.
    void CardStateChanged(bool present);

private:
    void OnNotify(const SNotifyMessage& message);
    void OnBusReport(BusError bus, ModemError modem);
    void OnStateReply(std::uintptr_t reply);

    CNotifyBridge* bridge_;
    QLabel* state_;
    QLabel* error_;
    QTimer* hold_;
    bool mayClear_ = true;
};

}  // namespace trv::ui
