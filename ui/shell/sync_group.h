#pragma once
// CSynchronizationGroup: the memory-card synchronization as the window runs it. Its one-second
// scheduler starts the run on start and the periodic runs; a background run shows its file and
// progress here with a Cancel button (the group is hidden otherwise), any other run in a copy
// progress window over the main window; a folder that cannot be
// made is reported in one message window at a time and switches the periodic runs off. The file
// manager pauses a run around its card actions and resumes it afterwards; closing the window
// cancels a run and waits for it.

#include <QGroupBox>
#include <QPointer>
#include <functional>
#include <memory>

#include "operations/device_card_files.h"
#include "operations/synchronization_controller.h"

class QLabel;
class QMessageBox;
class QProgressBar;
class QPushButton;
class QTimer;

namespace trv::ui {

class CNotifyBridge;
class CSynchronizationDlg;
class CSynchronizationWindow;

class CSynchronizationGroup : public QGroupBox {
    Q_OBJECT
public:
    // page: the settings page whose periodic box a folder error switches off.
    CSynchronizationGroup(CSynchronizationDlg& page, QWidget* parent = nullptr);
    // Cancels a running synchronization and waits for its thread.
    ~CSynchronizationGroup() override;

    // Pause kinds: 1 before a card listing (only a scan is interrupted), 2 before a copy and 0
    // before a deletion on the card (a copy is interrupted too). Resume starts an interrupted
    // run again; the size rule makes it fetch only what is missing.
    void Pause(int kind);
    void Resume();
    // Cancels a running synchronization and waits for it (the window closes).
    void Shutdown();

    bool Running() const;
    const CSynchronizationController& Controller() const { return *controller_; }
    QString StatusText() const;
    // The progress window of a run that is not in the background, while it is open.
    CSynchronizationWindow* Window() const;
    // The scheduler's period; one second unless a test shortens it.
    void SetTickInterval(int ms);
    void ApplyTexts();

Q_SIGNALS:
    void Finished(bool result);

private:
    void Tick();
    // Runs what may start a synchronization; a run it started is shown.
    void StartThrough(const std::function<void()>& start);
    void OnFinished(bool result);
    void OnTotals();
    void ShowProgress();
    void ReportFolderError();

    CSynchronizationDlg& page_;
    CNotifyBridge* bridge_;
    CDeviceCardFiles card_;
    std::unique_ptr<CSynchronizationController> controller_;
    QLabel* status_;
    QProgressBar* bar_;
    QPushButton* cancel_;
    QTimer* scheduler_;
    QTimer* progress_;
    QPointer<QMessageBox> folderError_;
    QPointer<CSynchronizationWindow> window_;
};

}  // namespace trv::ui
