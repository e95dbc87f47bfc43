/*
 * Runs a CLongRunOperation through a COperationRunner under a modal dialog. RunModal creates the
 * runner and two socket notifiers on its Finished and QuestionAsked descriptors, starts the worker
 * and enters exec. The notifiers call back on the user-interface thread: one answers questions,
 * the other joins the worker and closes the window or hands over to OnRunEnded. Cancel only asks
 * the runner to stop; the finish notice closes the window later. CPollingPause and CLongRunDlg's
 * timer-driven busy bar serve these windows.
 */
#include "ui/widgets/long_run_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTimer>
#include <QVBoxLayout>
#include <optional>

#include "operations/operation_runner.h"
#include "operations/polling_queue.h"
#include "settings/configuration.h"
#include "ui/shell/texts.h"

namespace trv::ui {

namespace {
std::uint64_t userCancels = 0;  // the windows live on the user-interface thread only
}  // namespace

CLongRunDlgBase::CLongRunDlgBase(std::unique_ptr<CLongRunOperation> operation, QWidget* parent)
    : QDialog(parent), operation_(std::move(operation)), content_(new QVBoxLayout) {
    setWindowTitle(Text("IDS_WAIT"));
    setModal(true);
    setMinimumWidth(360);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(content_);
    auto* buttons = new QDialogButtonBox(this);
    cancelButton_ = buttons->addButton(Text("IDS_CANCEL"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &CLongRunDlgBase::reject);
    layout->addWidget(buttons);
}

// The runner's destructor cancels a run that still goes and joins its worker.
CLongRunDlgBase::~CLongRunDlgBase() = default;

bool CLongRunDlgBase::RunModal(bool pausePolling) {
    runner_ = std::make_unique<COperationRunner>(*operation_, questions_);
    finished_ = new QSocketNotifier(runner_->Finished().Fd(), QSocketNotifier::Read, this);
    asked_ = new QSocketNotifier(runner_->QuestionAsked().Fd(), QSocketNotifier::Read, this);
    connect(finished_, &QSocketNotifier::activated, this, &CLongRunDlgBase::OnFinishedSignalled);
    connect(asked_, &QSocketNotifier::activated, this, &CLongRunDlgBase::OnQuestionSignalled);

    std::optional<CPollingPause> pause;
    // The pause lives until RunModal returns, so polling is restored only after exec has come
    // back.
    if (pausePolling) pause.emplace();
    runner_->Start();
    exec();
    // A run that was cancelled still returns false even when Join reports it completed.
    return completed_ && !cancelled_;
}

void CLongRunDlgBase::OnFinishedSignalled() {
    // The event stays set: one notice is enough.
    finished_->setEnabled(false);
    asked_->setEnabled(false);
    completed_ = runner_->Join();
    ended_ = true;
    // A cancelled run closes as rejected without calling OnRunEnded, so a variant's end view is
    // never shown after Cancel.
    if (cancelled_) {
        done(QDialog::Rejected);
        return;
    }
    OnRunEnded(completed_);
}

void CLongRunDlgBase::OnQuestionSignalled() {
    // An answer may take a dialog with an event loop of its own, in which the still set event
    // must not call again.
    asked_->setEnabled(false);
    runner_->AnswerQuestion();
    // Turned back on only while the run still goes; if the finish was handled inside the answer's
    // own event loop, the notifier stays off.
    asked_->setEnabled(!ended_);
}

void CLongRunDlgBase::OnRunEnded(bool completed) { done(completed ? QDialog::Accepted : QDialog::Rejected); }

std::uint64_t CLongRunDlgBase::UserCancels() { return userCancels; }

void CLongRunDlgBase::reject() {
    // Before RunModal or after the run has ended, Cancel closes the window at once.
    if (!runner_ || ended_) {
        QDialog::reject();
        return;
    }
    // A second Cancel while waiting for the worker does nothing.
    if (cancelled_) return;
    // The window closes when the worker has ended, which the aborted transfer makes at once.
    cancelled_ = true;
    ++userCancels;
    cancelButton_->setEnabled(false);
    runner_->Cancel();
}

CPollingPause::CPollingPause() : polling_(GetConfiguration()->PollingEnabled) { GetPollingQueue()->Stop(); }

CPollingPause::~CPollingPause() {
    CConfigurationData& configuration = *GetConfiguration();
    // Polling comes back only if it was on before and the connection is still started.
    configuration.PollingEnabled = polling_ && configuration.ConnectionStarted;
}

void StepBusyBar(QProgressBar& bar) {
    // Example with the range 0 to 100: at 37 the next value is 38, and at 100 it is 0.
    bar.setValue(bar.value() >= bar.maximum() ? bar.minimum() : bar.value() + 1);
}

CLongRunDlg::CLongRunDlg(std::unique_ptr<CLongRunOperation> operation, QWidget* parent)
    : CLongRunDlgBase(std::move(operation), parent),
      item_(new QLabel(this)),
      bar_(new QProgressBar(this)),
      timer_(new QTimer(this)) {
    item_->setVisible(false);
    bar_->setRange(0, 100);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    Content()->addWidget(item_);
    Content()->addWidget(bar_);
    timer_->setInterval(kStepMs);
    connect(timer_, &QTimer::timeout, this, &CLongRunDlg::Tick);
    // The timer runs from construction, so the bar already moves before RunModal starts the
    // operation.
    timer_->start();
}

void CLongRunDlg::Tick() {
    StepBusyBar(*bar_);
    // Before RunModal and after the run ends, only the bar moves and the item text keeps its last
    // value.
    if (!Running()) return;
    const QString item = ToQString(Runner().Progress().current);
    item_->setText(item);
    item_->setVisible(!item.isEmpty());
}

int CLongRunDlg::BarValue() const { return bar_->value(); }

QString CLongRunDlg::ItemText() const { return item_->text(); }

}  // namespace trv::ui
