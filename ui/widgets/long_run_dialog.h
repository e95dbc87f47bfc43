#pragma once
// The modal windows that run one operation on a worker thread while the user watches and may
// cancel: CLongRunDlgBase and the busy bar of CLongRunDlg.
//
// The window owns the operation and runs it through the core's runner. It watches the runner's
// Finished() and QuestionAsked() descriptors with socket notifiers, so the user-interface thread
// never waits for the worker: the window and the main window behind it keep painting. Cancel
// (the button, Escape, the close box) cancels the run, which aborts a serial transfer in progress
// at once, and closes the window when the worker has ended. A question the operation asks is
// answered on this thread by the answerer given with SetQuestions (a window-side one shows
// dialogs); without one the operation asks nothing.
//
//   CLongRunDlg dialog(std::make_unique<CDeviceOperation>(session, request), this);
//   const bool completed = dialog.RunModal(true);
//   ... read the operation's results from dialog.Operation() ...

#include <QDialog>
#include <cstdint>
#include <memory>

#include "operations/long_run_operation.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QSocketNotifier;
class QTimer;
class QVBoxLayout;

namespace trv {
class COperationRunner;
class IOperationQuestions;
}  // namespace trv

namespace trv::ui {

class CLongRunDlgBase : public QDialog {
    Q_OBJECT
public:
    CLongRunDlgBase(std::unique_ptr<CLongRunOperation> operation, QWidget* parent);
    ~CLongRunDlgBase() override;

    // Who answers the operation's questions; before RunModal. Not owned.
    void SetQuestions(IOperationQuestions* questions) { questions_ = questions; }

    // Runs the operation with the window open until it ends or is cancelled. With pausePolling the
    // polling queue is stopped first (its transfer aborted) and PollingEnabled put back after.
    // True when the operation ran to its end unstopped (the value its Run returned).
    bool RunModal(bool pausePolling);

    CLongRunOperation& Operation() const { return *operation_; }
    // Whether the user cancelled the run.
    bool Cancelled() const { return cancelled_; }
    // How many runs the user has cancelled in any of these windows so far: a command of several
    // progress windows in turn ends when one of them was cancelled.
    static std::uint64_t UserCancels();
    // Whether the run has ended (the window then only waits to be closed, if at all).
    bool RunEnded() const { return ended_; }

protected:
    // Where a variant puts what it shows, above the Cancel button.
    QVBoxLayout* Content() const { return content_; }
    QPushButton* CancelButton() const { return cancelButton_; }
    // Whether the operation runs now (RunModal started it, and it has not ended).
    bool Running() const { return runner_ != nullptr && !ended_; }
    // The runner, from RunModal on.
    const COperationRunner& Runner() const { return *runner_; }
    // The run ended (completed: Run returned true). By default the window closes.
    virtual void OnRunEnded(bool completed);

    void reject() override;

private:
    void OnFinishedSignalled();
    void OnQuestionSignalled();

    std::unique_ptr<CLongRunOperation> operation_;
    IOperationQuestions* questions_ = nullptr;
    std::unique_ptr<COperationRunner> runner_;
    QSocketNotifier* finished_ = nullptr;
    QSocketNotifier* asked_ = nullptr;
    QVBoxLayout* content_;
    QPushButton* cancelButton_;
    bool completed_ = false;
    bool cancelled_ = false;
    bool ended_ = false;
};

// A busy bar that never reaches an end (0 to 100, one step every 200 ms, then from 0 again), for
// operations whose progress cannot be measured: a device request, a scan. What the operation is
// busy with (a scan's speed) shows above it while the operation names it.
class CLongRunDlg : public CLongRunDlgBase {
    Q_OBJECT
public:
    static constexpr int kStepMs = 200;

    CLongRunDlg(std::unique_ptr<CLongRunOperation> operation, QWidget* parent);

    int BarValue() const;
    QString ItemText() const;

private:
    void Tick();

    QLabel* item_;
    QProgressBar* bar_;
    QTimer* timer_;
};

// The polling queue paused while a device operation needs the bus to itself: stopped (its
// transfer aborted) on construction; PollingEnabled put back as it was on destruction, unless the
// connection was stopped meanwhile.
class CPollingPause {
public:
    CPollingPause();
    ~CPollingPause();
    CPollingPause(const CPollingPause&) = delete;
    CPollingPause& operator=(const CPollingPause&) = delete;

private:
    bool polling_;
};

// Advances a busy bar by one, from its maximum back to its minimum.
void StepBusyBar(QProgressBar& bar);

}  // namespace trv::ui
