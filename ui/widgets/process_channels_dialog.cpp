/*
 * Shows the progress of the archive-channel operation that is handed to the base dialog. The
 * constructor titles the window by the direction, sets the bar's range to the number of records
 * and starts a timer. Each tick copies the runner's progress snapshot into the label and the bar.
 * ItemText and BarValue read back what is shown.
 */
#include "ui/widgets/process_channels_dialog.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include "operations/operation_runner.h"
#include "operations/process_channels_operation.h"
#include "ui/shell/texts.h"

namespace trv::ui {

CProcessChannelsDlg::CProcessChannelsDlg(std::unique_ptr<CProcessArciveChannelsOperation> operation, QWidget* parent)
    : CLongRunDlgBase(std::move(operation), parent),
      item_(new QLabel(this)),
      bar_(new QProgressBar(this)),
      timer_(new QTimer(this)) {
    setWindowTitle(Text(Channels().Writing() ? "IDS_CHANNEL_WRITE_ACTION" : "IDS_CHANNEL_READ_ACTION"));
    item_->setObjectName(QStringLiteral("channelItem"));
    bar_->setRange(0, static_cast<int>(Channels().Records().size()));
    bar_->setValue(0);
    Content()->addWidget(item_);
    Content()->addWidget(bar_);
    timer_->setInterval(kTickMs);
    connect(timer_, &QTimer::timeout, this, &CProcessChannelsDlg::Tick);
    timer_->start();
}

CProcessArciveChannelsOperation& CProcessChannelsDlg::Channels() const {
    // This cast relies on Operation() returning the operation passed to the base in the
    // constructor.
    return static_cast<CProcessArciveChannelsOperation&>(Operation());
}

QString CProcessChannelsDlg::ItemText() const { return item_->text(); }

int CProcessChannelsDlg::BarValue() const { return bar_->value(); }

void CProcessChannelsDlg::Tick() {
    // After the run ends the timer still fires, but the label and bar keep their last values.
    if (!Running()) return;
    const SOperationProgress progress = Runner().Progress();
    item_->setText(ToQString(progress.current));
    bar_->setValue(static_cast<int>(progress.done));
}

}  // namespace trv::ui
