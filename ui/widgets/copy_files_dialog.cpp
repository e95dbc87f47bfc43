#include "ui/widgets/copy_files_dialog.h"

#include <QTimer>
#include <QVBoxLayout>

#include "operations/operation_runner.h"
#include "ui/shell/texts.h"

namespace trv::ui {

CCopyFilesDialog::CCopyFilesDialog(std::unique_ptr<CLongRunOperation> operation, QWidget* parent)
    : CLongRunDlgBase(std::move(operation), parent), view_(new CCopyProgressView(this)), timer_(new QTimer(this)) {
    setWindowTitle(Text("IDS_COPY_ACTION"));
    setMinimumWidth(480);
    Content()->addWidget(view_);
    timer_->setInterval(kTickMs);
    connect(timer_, &QTimer::timeout, this, &CCopyFilesDialog::Tick);
    timer_->start();
    // The copy may have been started from another window; it comes to the front.
    raise();
}

void CCopyFilesDialog::Tick() {
    if (Running()) view_->Show(Runner().Progress());
}

}  // namespace trv::ui
