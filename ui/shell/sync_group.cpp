/*
 * Runs the memory-card synchronization from the user-interface thread. A repeating scheduler lets
 * the controller decide whether to start a run, and StartThrough shows a newly begun run either in
 * this group box, if it is a background run, or in a progress window. The controller's callbacks
 * from its own thread become posted notifications, so OnTotals and OnFinished run on the
 * user-interface thread. After the totals arrive, a 100 ms timer copies the operation's progress
 * into the label and the bar. Shutdown, which the destructor also runs, stops the timers and then
 * cancels and joins the run.
 */
#include "ui/shell/sync_group.h"

#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "link/modbus_helper.h"
#include "operations/progress_scale.h"
#include "settings/configuration.h"
#include "settings/localization.h"
#include "settings/text_format.h"
#include "ui/shell/sync_page.h"
#include "ui/shell/sync_window.h"
#include "ui/shell/texts.h"
#include "ui/widgets/notify_bridge.h"

namespace trv::ui {
namespace {

// The background run's file label and bar refresh ten times a second, from the totals notification
// until the run ends.
constexpr int kProgressMs = 100;

}  // namespace

// card_ must be built before controller_, which is given it; the header declares them in that
// order.
CSynchronizationGroup::CSynchronizationGroup(CSynchronizationDlg& page, QWidget* parent)
    : QGroupBox(parent),
      page_(page),
      bridge_(new CNotifyBridge(this)),
      card_(*GetModBusHelper(), static_cast<std::uint8_t>(GetConfiguration()->device_address)),
      controller_(std::make_unique<CSynchronizationController>(*GetConfiguration(), card_, GetModBusHelper())),
      status_(new QLabel(this)),
      bar_(new QProgressBar(this)),
      cancel_(new QPushButton(this)),
      scheduler_(new QTimer(this)),
      progress_(new QTimer(this)) {
    setObjectName(QStringLiteral("synchronizationGroup"));
    status_->setObjectName(QStringLiteral("synchronizationStatus"));
    status_->setWordWrap(true);
    bar_->setTextVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(status_);
    layout->addWidget(bar_);
    layout->addWidget(cancel_, 0, Qt::AlignRight);
    // The group stays hidden until StartThrough shows a background run, and OnFinished hides it
    // again.
    hide();

    // The controller calls these on the synchronization thread: they only post.
    const NotifyHandle self = bridge_->Handle();
    controller_->onFinished = [self](bool result) { PostNotify(self, WM_SYNC_FINISHED, result ? 1 : 0); };
    controller_->onTotals = [self](const SOperationProgress&) { PostNotify(self, WM_COPY_TOTALS); };
    // A folder error comes from Start, on this thread, inside the scheduler's tick.
    controller_->onFolderError = [this] { ReportFolderError(); };
    connect(bridge_, &CNotifyBridge::Notified, this, [this](const SNotifyMessage& m) {
        if (m.message == WM_SYNC_FINISHED) OnFinished(m.wParam != 0);
        if (m.message == WM_COPY_TOTALS) OnTotals();
    });
    // Cancel only reaches the controller; stopping the refresh, hiding and emitting Finished are
    // left to OnFinished.
    connect(cancel_, &QPushButton::clicked, this, [this] { controller_->Cancel(); });
    progress_->setInterval(kProgressMs);
    connect(progress_, &QTimer::timeout, this, &CSynchronizationGroup::ShowProgress);
    scheduler_->setInterval(1000);
    connect(scheduler_, &QTimer::timeout, this, &CSynchronizationGroup::Tick);
    scheduler_->start();
    ApplyTexts();
}

CSynchronizationGroup::~CSynchronizationGroup() { Shutdown(); }

void CSynchronizationGroup::ApplyTexts() {
    setTitle(Text("IDS_SYNC_BLOCK"));
    cancel_->setText(Text("IDS_CANCEL"));
}

void CSynchronizationGroup::SetTickInterval(int ms) { scheduler_->setInterval(ms); }

bool CSynchronizationGroup::Running() const { return controller_->IsRunning(); }

QString CSynchronizationGroup::StatusText() const { return status_->text(); }

CSynchronizationWindow* CSynchronizationGroup::Window() const { return window_.data(); }

void CSynchronizationGroup::Tick() {
    StartThrough([this] { controller_->Tick(); });
}

void CSynchronizationGroup::StartThrough(const std::function<void()>& start) {
    // The device address may have changed since the last tick, so the card helper is pointed at
    // the configured one before anything can start.
    card_.SetSlave(static_cast<std::uint8_t>(GetConfiguration()->device_address));
    const bool wasRunning = controller_->IsRunning();
    start();
    // Only a change from idle to running is shown: a call made during a run, or one that started
    // nothing, returns here.
    if (wasRunning || !controller_->IsRunning()) return;
    if (!controller_->Background()) {
        // window_ is a QPointer and the window deletes itself on close, so afterwards Window()
        // returns null and nothing is sent to it.
        window_ = new CSynchronizationWindow(*controller_, window());
        window_->setAttribute(Qt::WA_DeleteOnClose);
        window_->open();
        return;
    }
    status_->setText(Text("IDS_COPY_ACTION_WAIT"));
    bar_->setRange(0, 0);  // moving until the scan tells the total
    show();
}

void CSynchronizationGroup::OnTotals() {
    const CCopyFilesFoldersOperation* operation = controller_->Operation();
    // A run in its own window shows its progress there.
    if (!operation || !controller_->Background()) return;
    // The progress timer starts only once the scan has given a total, so ShowProgress never
    // overwrites the moving bar.
    bar_->setRange(0, BarPosition(0, operation->Progress().total).maximum);
    progress_->start();
}

void CSynchronizationGroup::ShowProgress() {
    const CCopyFilesFoldersOperation* operation = controller_->Operation();
    if (!operation) return;
    const SOperationProgress now = operation->Progress();
    status_->setText(ToQString(FormatText(Tr("IDS_SYNC_FILE"), now.current)));
    const SBarPosition position = BarPosition(now.done, now.total);
    bar_->setRange(0, position.maximum);
    bar_->setValue(position.value);
}

void CSynchronizationGroup::OnFinished(bool result) {
    // The refresh stops before Finish joins the thread; then the group hides, an open window
    // learns of the end and listeners get the result.
    progress_->stop();
    controller_->Finish();
    hide();
    if (window_) window_->RunEnded();
    Q_EMIT Finished(result);
}

void CSynchronizationGroup::ReportFolderError() {
    // Periodic runs are switched off and stored on every folder error, even while an earlier
    // message is still open.
    page_.SwitchPeriodicOff();
    if (folderError_) return;  // one message window at a time
    folderError_ = new QMessageBox(QMessageBox::Warning, Text("IDS_MAINFORM_CAPTION"),
                                   QStringLiteral("%1. %2").arg(Text("IDS_CREATE_FOLDER_FAILED"), Text("IDS_FILE_SYNCH_FAILED")),
                                   QMessageBox::Ok, window());
    folderError_->setObjectName(QStringLiteral("synchronizationFolderError"));
    folderError_->setAttribute(Qt::WA_DeleteOnClose);
    folderError_->open();
}

// A pause cannot start a run, so it skips StartThrough; a resume may restart an interrupted run,
// which then has to be shown.
void CSynchronizationGroup::Pause(int kind) { controller_->Pause(kind); }

void CSynchronizationGroup::Resume() {
    StartThrough([this] { controller_->Resume(); });
}

void CSynchronizationGroup::Shutdown() {
    // The timers stop first, so no tick or refresh runs while the run is being cancelled and
    // joined.
    scheduler_->stop();
    progress_->stop();
    if (folderError_) folderError_->close();
    controller_->Cancel();
    controller_->Finish();  // joins the thread, whatever its end
    if (window_) window_->RunEnded();
}

}  // namespace trv::ui
