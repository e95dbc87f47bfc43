#include "ui/widgets/copy_files_dialog.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include "operations/operation_runner.h"
#include "operations/progress_scale.h"
#include "settings/localization.h"
#include "settings/text_format.h"
#include "ui/shell/texts.h"

namespace trv::ui {
namespace {

void Show(QProgressBar& bar, std::uint64_t done, std::uint64_t total) {
    const SBarPosition position = BarPosition(done, total);
    // A range of 0 would make a busy bar; an empty file is done.
    if (position.maximum == 0) {
        bar.setRange(0, 1);
        bar.setValue(1);
        return;
    }
    bar.setRange(0, position.maximum);
    bar.setValue(position.value);
}

}  // namespace

CCopyFilesDialog::CCopyFilesDialog(std::unique_ptr<CLongRunOperation> operation, QWidget* parent)
    : CLongRunDlgBase(std::move(operation), parent),
      status_(new QLabel(Text("IDS_COPY_ACTION_WAIT"), this)),
      fileBar_(new QProgressBar(this)),
      runBar_(new QProgressBar(this)),
      timer_(new QTimer(this)) {
    setWindowTitle(Text("IDS_COPY_ACTION"));
    setMinimumWidth(480);
    status_->setWordWrap(true);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    fileBar_->setRange(0, 100);
    fileBar_->setValue(0);
    fileBar_->setTextVisible(false);
    runBar_->setVisible(false);
    Content()->addWidget(status_);
    Content()->addWidget(fileBar_);
    Content()->addWidget(runBar_);
    timer_->setInterval(kTickMs);
    connect(timer_, &QTimer::timeout, this, &CCopyFilesDialog::Tick);
    timer_->start();
    // The copy may have been started from another window; it comes to the front.
    raise();
}

QString CCopyFilesDialog::StatusText() const { return status_->text(); }

void CCopyFilesDialog::Tick() {
    if (!Running()) return;
    const SOperationProgress progress = Runner().Progress();
    if (progress.total == 0) {
        StepBusyBar(*fileBar_);
        return;
    }
    if (runBar_->isHidden()) {
        fileBar_->setTextVisible(true);
        runBar_->setVisible(true);
    }
    status_->setText(ToQString(FormatText(Tr("IDS_COPY_ACTION_FILE_PROCESSING"), progress.current)));
    Show(*fileBar_, progress.currentDone, progress.currentSize);
    Show(*runBar_, progress.done, progress.total);
}

}  // namespace trv::ui
