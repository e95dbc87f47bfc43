#include "ui/shell/status_area.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "operations/polling_queue.h"
#include "protocol/bus_report_text.h"
#include "protocol/card_listing.h"
#include "protocol/state_text.h"
#include "settings/configuration.h"
#include "ui/shell/texts.h"
#include "ui/widgets/notify_bridge.h"

namespace trv::ui {

CStatusCtrl::CStatusCtrl(QWidget* parent)
    : QWidget(parent), bridge_(new CNotifyBridge(this)), state_(new QLabel(this)), error_(new QLabel(this)),
      hold_(new QTimer(this)) {
    setObjectName(QStringLiteral("statusArea"));
    state_->setObjectName(QStringLiteral("stateLine"));
    error_->setObjectName(QStringLiteral("errorLine"));
    // The state is longer than the narrowest window is wide: it wraps, and its two lines are
    // kept free (the main window's layout does not grow a wrapped label by itself).
    for (QLabel* line : {state_, error_}) {
        line->setTextInteractionFlags(Qt::TextSelectableByMouse);
        line->setWordWrap(true);
        line->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    const int lineHeight = fontMetrics().lineSpacing();
    state_->setFixedHeight(2 * lineHeight);
    error_->setFixedHeight(lineHeight);
    error_->setStyleSheet(QStringLiteral("color: #c0392b;"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(2);
    layout->addWidget(state_);
    layout->addWidget(error_);

    hold_->setSingleShot(true);
    hold_->setInterval(kErrorHoldMs);
    connect(hold_, &QTimer::timeout, this, [this] { mayClear_ = true; });
    connect(bridge_, &CNotifyBridge::Notified, this, &CStatusCtrl::OnNotify);
}

NotifyHandle CStatusCtrl::NotifyTarget() const { return bridge_->Handle(); }

QString CStatusCtrl::StateLine() const { return state_->text(); }
QString CStatusCtrl::ErrorLine() const { return error_->text(); }

void CStatusCtrl::SetErrorHold(int ms) { hold_->setInterval(ms); }

void CStatusCtrl::OnNotify(const SNotifyMessage& message) {
    if (message.message == WM_APP)
        OnBusReport(static_cast<BusError>(message.wParam), static_cast<ModemError>(message.lParam));
    else if (message.message == WM_DEVICE_LINK)
        OnStateReply(message.wParam);
}

void CStatusCtrl::OnBusReport(BusError bus, ModemError modem) {
    // The card ends every listing with "no more files" ("no files" for an empty folder): the
    // normal end of a listing is no error to show.
    const bool listingEnd = bus != BusError::None && ListingEndedNormally(bus) && modem == ModemError::None;
    const std::string text = listingEnd ? std::string() : BusReportText(bus, modem);
    if (!text.empty()) {
        error_->setText(ToQString(text));
        mayClear_ = false;
        hold_->start();
    } else if (mayClear_) {
        error_->clear();
    }
}

void CStatusCtrl::OnStateReply(std::uintptr_t reply) {
    const std::unique_ptr<SDeviceRequest> status = GetPollingQueue()->TakeReply(reply);
    if (!status || !GetConfiguration()->ConnectionStarted) return;
    const STrvState* state = ResultOf<EDeviceRequestType::ReadTrvState>(*status);
    if (!state) return;
    // The line's tabs separate its parts; a label shows them as spaces.
    state_->setText(ToQString(TrvStateText(*state)).replace('\t', QStringLiteral("   ")).trimmed());
    Q_EMIT CardStateChanged(IsMemoryCardPresent(*state));
}

void CStatusCtrl::OnConnectionStopped() {
    state_->clear();
    error_->clear();
}

}  // namespace trv::ui
