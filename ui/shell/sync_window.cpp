/*
 * Runs the modal window for a synchronization that does not run in the background. A 100 ms timer
 * asks the controller for its current copy operation and passes that operation's progress snapshot
 * to the copy progress view. Cancel only asks the controller to stop and leaves the window open.
 * RunEnded, called by the owner once the run has ended, stops the timer and closes the window.
 */
#include "ui/shell/sync_window.h"

#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "operations/synchronization_controller.h"
#include "ui/shell/texts.h"
#include "ui/widgets/copy_progress_view.h"

namespace trv::ui {

CSynchronizationWindow::CSynchronizationWindow(CSynchronizationController& controller, QWidget* parent)
    : QDialog(parent),
      controller_(controller),
      view_(new CCopyProgressView(this)),
      cancel_(new QPushButton(Text("IDS_CANCEL"), this)),
      timer_(new QTimer(this)) {
    setObjectName(QStringLiteral("synchronizationWindow"));
    setWindowTitle(Text("IDS_SYNC_BLOCK"));
    setMinimumWidth(480);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view_);
    layout->addWidget(cancel_, 0, Qt::AlignRight);
    connect(cancel_, &QPushButton::clicked, this, &CSynchronizationWindow::reject);
    timer_->setInterval(kTickMs);
    connect(timer_, &QTimer::timeout, this, &CSynchronizationWindow::Tick);
    timer_->start();
}

void CSynchronizationWindow::Tick() {
    // When the controller has no operation, the tick changes nothing and the view keeps what it
    // last showed.
    if (const CCopyFilesFoldersOperation* operation = controller_.Operation()) view_->Show(operation->Progress());
}

void CSynchronizationWindow::reject() {
    // Once RunEnded has set ended_, a later reject closes the window like any other dialog.
    if (ended_) {
        QDialog::reject();
        return;
    }
    // The run ends on its own thread; the window closes when its end is told.
    cancel_->setEnabled(false);
    controller_.Cancel();
}

void CSynchronizationWindow::RunEnded() {
    ended_ = true;
    timer_->stop();
    QDialog::reject();
}

}  // namespace trv::ui
