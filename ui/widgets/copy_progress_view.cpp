/*
 * Turns one operation progress snapshot at a time into the status label and two progress bars.
 * While the snapshot's total is 0, only the file bar is stepped as a busy bar. The first snapshot
 * with a total shows the bar texts and the run bar. From then on each snapshot sets the status
 * from the current file and sets both bars through BarPosition's scaled range.
 */
#include "ui/widgets/copy_progress_view.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "operations/progress_scale.h"
#include "settings/localization.h"
#include "settings/text_format.h"
#include "ui/shell/texts.h"
#include "ui/widgets/long_run_dialog.h"

namespace trv::ui {
namespace {

void ShowOnBar(QProgressBar& bar, std::uint64_t done, std::uint64_t total) {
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

CCopyProgressView::CCopyProgressView(QWidget* parent)
    : QWidget(parent),
      status_(new QLabel(Text("IDS_COPY_ACTION_WAIT"), this)),
      fileBar_(new QProgressBar(this)),
      runBar_(new QProgressBar(this)) {
    status_->setObjectName(QStringLiteral("copyStatus"));
    status_->setWordWrap(true);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The file bar starts empty and without text; it gets its text only when the run bar appears.
    fileBar_->setRange(0, 100);
    fileBar_->setValue(0);
    fileBar_->setTextVisible(false);
    runBar_->setVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(status_);
    layout->addWidget(fileBar_);
    layout->addWidget(runBar_);
}

QString CCopyProgressView::StatusText() const { return status_->text(); }

void CCopyProgressView::Show(const SOperationProgress& progress) {
    if (progress.total == 0) {
        StepBusyBar(*fileBar_);
        return;
    }
    // This happens once: the run bar is hidden only until the first snapshot that has a total.
    if (runBar_->isHidden()) {
        fileBar_->setTextVisible(true);
        runBar_->setVisible(true);
    }
    status_->setText(ToQString(FormatText(Tr("IDS_COPY_ACTION_FILE_PROCESSING"), progress.current)));
    ShowOnBar(*fileBar_, progress.currentDone, progress.currentSize);
    ShowOnBar(*runBar_, progress.done, progress.total);
}

}  // namespace trv::ui
