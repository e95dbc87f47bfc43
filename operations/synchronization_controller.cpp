/*
 * Runs the card synchronization as a CCopyFilesFoldersOperation on a worker thread, and schedules
 * those runs. Start builds a fresh operation and launches ThreadMain, which stores the result and
 * calls onFinished; the owner then calls Finish, which joins the thread and clears running_ so
 * that the next Start is accepted. Tick, called once a second, first serves the on-start run and
 * then counts seconds toward the periodic one. Pause cancels the operation and sets interrupted_,
 * which Resume turns into a fresh Start; Cancel clears that flag, so no resume follows.
 */
#include "operations/synchronization_controller.h"

#include "platform/paths.h"
#include "settings/configuration.h"

namespace trv {

CSynchronizationController::CSynchronizationController(CConfigurationData& configuration,
                                                       ICardFiles& card, CModBusHelper* session)
    : configuration_(configuration), card_(card), session_(session) {}

CSynchronizationController::~CSynchronizationController() {
    if (operation_) operation_->Cancel();
    if (thread_.joinable()) thread_.join();
}

bool CSynchronizationController::IsRunning() const { return running_; }

bool CSynchronizationController::Start(const std::string& folder, std::uint32_t filter,
                                       bool background, bool onStart) {
    if (running_) return false;
    if (!configuration_.ConnectionStarted || (onStart && onStartDone_)) return false;
    if (folder.empty() || !CreateFolderPath(folder)) {
        // The on-start run is marked served here as well, so Tick does not retry the failing
        // folder every second.
        onStartDone_ = true;
        configuration_.synchronization.periodical = false;
        if (onFolderError) onFolderError();
        return false;
    }
    if (thread_.joinable()) thread_.join();  // a finished run whose end was not taken yet
    // Set before the thread exists, so a second Start or Tick in between is refused.
    running_ = true;
    seconds_ = 0;
    background_ = background;

    SFileFolderList source;
    source.localFolder = folder;
    // The operation is fully configured before the thread starts, because the thread uses it
    // without a lock.
    operation_ = std::make_unique<CCopyFilesFoldersOperation>(card_, source, session_);
    operation_->appendAll = true;
    operation_->skipOnLocalError = true;
    operation_->unlockedRead = true;
    operation_->filter = static_cast<ECopyFilter>(filter);
    operation_->passes = configuration_.synchronization.passes;
    operation_->console = console;
    operation_->onTotals = onTotals;
    thread_ = std::thread(&CSynchronizationController::ThreadMain, this);
    return true;
}

void CSynchronizationController::ThreadMain() {
    const bool result = operation_->Run(nullptr);
    // Finish reads this only after joining the thread.
    result_ = result;
    if (onFinished) onFinished(result);
}

bool CSynchronizationController::Finish() {
    if (thread_.joinable()) thread_.join();
    running_ = false;
    onStartDone_ = true;
    return result_;
}

void CSynchronizationController::Tick() {
    const SSynchronizationSettings settings = configuration_.synchronization;
    // While the on-start run is pending, no seconds are counted; a refused Start, for example
    // before the connection starts, is retried on the next tick.
    if (settings.on_start && !onStartDone_) {
        if (!running_) Start(settings.folder, settings.files, settings.background, true);
        return;
    }
    onStartDone_ = true;
    if (!settings.periodical) return;
    ++seconds_;
    // The period is in hours: 0.5 needs 1800 ticks. Start resets seconds_, so periods run from
    // start to start; after a refused Start, the count stays over the limit and the start is
    // retried each tick.
    if (static_cast<double>(seconds_) >= static_cast<double>(settings.period) * 3600.0 && !running_) {
        if (Start(settings.folder, settings.files, true, false)) seconds_ = 0;
    }
}

void CSynchronizationController::Cancel() {
    if (running_ && operation_) operation_->Cancel();
    // Cleared so that Resume does nothing after a cancel.
    interrupted_ = false;
}

void CSynchronizationController::Pause(int kind) {
    if (!running_ || !operation_ || kind > 2 || kind < 0) {
        interrupted_ = false;
        return;
    }
    using EState = CCopyFilesFoldersOperation::EState;
    const EState state = operation_->State();
    const bool listingOrScanning = state == EState::Started || state == EState::Scanning;
    // A listing (kind 1) leaves a copy running, while copy and delete interrupt it too; any other
    // state is left running.
    if (listingOrScanning || (kind != 1 && state == EState::Copying)) {
        operation_->Cancel();
        interrupted_ = true;
    } else {
        interrupted_ = false;
    }
}

void CSynchronizationController::Resume() {
    // Waits until Finish has cleared running_; interrupted_ stays set, so a later call can still
    // resume.
    if (running_ || !interrupted_) return;
    const SSynchronizationSettings settings = configuration_.synchronization;
    Start(settings.folder, settings.files, background_, !onStartDone_);
    interrupted_ = false;
}

}  // namespace trv
