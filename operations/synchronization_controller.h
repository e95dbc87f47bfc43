#pragma once
// CSynchronizationController: starts, schedules, pauses, resumes and ends the memory-card
// synchronization, without a window. The communication panel of the window and the command-line
// mode both drive it; they call Tick() once a second and Finish() when told that a run ended.
//
// A run copies the whole card into the configured folder on a thread of its own. Its end is
// announced through onFinished (on the synchronization thread); the owner then calls Finish() on
// its own thread, which joins the thread and returns the result.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "operations/copy_files_folders_operation.h"

namespace trv {

class CConfigurationData;

class CSynchronizationController {
public:
    // Runs read the card through card (the device session's card access, or a test card); a
    // cancel aborts the transfers of the session, when one is given.
    CSynchronizationController(CConfigurationData& configuration, ICardFiles& card,
                               CModBusHelper* session = nullptr);
    // Cancels a running synchronization and waits for its thread.
    ~CSynchronizationController();
    CSynchronizationController(const CSynchronizationController&) = delete;
    CSynchronizationController& operator=(const CSynchronizationController&) = delete;

    // Called on the synchronization thread when a run ends, with its result.
    std::function<void(bool result)> onFinished;
    // Called when the folder is empty or cannot be created; the periodic synchronization is then
    // switched off so that the error does not repeat every period.
    std::function<void()> onFolderError;
    // Called when the scan of a run is over.
    std::function<void(const SOperationProgress&)> onTotals;
    // The console of a command-line run.
    ICopyConsole* console = nullptr;

    // Starts a run, or refuses (false) when the communication is not started, when an on-start
    // run was already served, when the folder cannot be made, or when a run is going on.
    bool Start(const std::string& folder, std::uint32_t filter, bool background, bool onStart);
    // The one-second scheduler: the run on start, then the periodic runs.
    void Tick();
    // The cancel button: cancels the running operation; no resume follows.
    void Cancel();
    // Pause before a file manager operation: kind 1 (listing) interrupts only a scan, kinds 0 and
    // 2 (copy, delete) also a copy. An interrupted run is started again by Resume().
    void Pause(int kind);
    void Resume();
    // The end of a run: joins its thread; returns its result and what became of the files.
    bool Finish();

    bool IsRunning() const;
    bool OnStartDone() const { return onStartDone_; }
    bool Interrupted() const { return interrupted_; }
    // Whether the current (or last) run was to run in the background, without a progress window.
    bool Background() const { return background_; }
    // Progress and summary of the current (or last) run; null before the first.
    const CCopyFilesFoldersOperation* Operation() const { return operation_.get(); }

private:
    void ThreadMain();

    CConfigurationData& configuration_;
    ICardFiles& card_;
    CModBusHelper* session_;
    std::unique_ptr<CCopyFilesFoldersOperation> operation_;
    std::thread thread_;
    bool result_ = false;
    bool running_ = false;
    bool onStartDone_ = false;
    bool interrupted_ = false;
    bool background_ = false;
    unsigned seconds_ = 0;
};

}  // namespace trv
