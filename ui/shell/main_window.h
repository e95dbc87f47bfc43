#pragma once
// CTRV340ConfiguratorDlg: the one top-level window. It hosts the six tab pages, the
// communication panel and the status area; owns the menu, the shortcuts and the toolbar; shows
// the connected device in its title; switches the language of every text at once; and saves the
// settings when the user closes it (Exit does not).
//
// Device notifications reach it through its notification bridge on the user-interface thread.

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <string>
#include <vector>

#include "operations/device_request.h"
#include "operations/link_watch.h"
#include "platform/notify.h"
#include "ui/shell/device_commands.h"
#include "ui/widgets/page_tabs.h"

class QAction;
class QActionGroup;
class QHBoxLayout;
class QVBoxLayout;
class QMenu;
class QTimer;
class QToolButton;

namespace trv::ui {

class CArchivingParamsCtrl;
class CCSPanelRightCtrl;
class CConfiguratorSettingsCtrl;
class CCSPanelTopCtrl;
class CNotifyBridge;
class CStatusCtrl;
class CFileManagerCtrl;
class CSynchronizationDlg;
class CSynchronizationGroup;

class CTRV340ConfiguratorDlg : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kMinimumWidth = 1185, kMinimumHeight = 780;
    static constexpr int kPageCount = 6;
    static constexpr int kFileManagerPage = 1;
    static constexpr int kCommonPage = 3;
    static constexpr int kChannelsPage = 0;
    static constexpr int kCurrentInputsPage = 4;
    static constexpr int kSyncPage = 5;
    static constexpr int kLiveValuesPage = 2;

    explicit CTRV340ConfiguratorDlg(QWidget* parent = nullptr);
    ~CTRV340ConfiguratorDlg() override;

    // The receiver of the notifications meant for this window.
    NotifyHandle NotifyTarget() const;

    // The identified device shown in the title ("" while none is).
    const QString& DeviceText() const { return deviceText_; }

    // Switches to the n-th language of the Language menu and re-applies every text.
    void SwitchLanguage(int n);

    QTabWidget* Pages() const { return tabs_; }
    // Read all, Save all, Save modified, Set defaults and the configuration files.
    CDeviceCommands& Commands() const { return *deviceCommands_; }
    CStatusCtrl* StatusArea() const { return statusArea_; }
    CFileManagerCtrl* FileManager() const { return fileManager_; }
    CSynchronizationDlg* SyncPage() const { return syncPage_; }
    CConfiguratorSettingsCtrl* ChannelsPage() const { return channelsPage_; }
    CSynchronizationGroup* SyncGroup() const { return syncGroup_; }

    // The file manager's pause before a card action (kind 1 listing, 2 copy, 0 deletion) and its
    // resume afterwards, passed on to the synchronization.
    void PauseSynchronization(int kind);
    void ResumeSynchronization();
    CCSPanelRightCtrl* CommunicationPanel() const { return panel_; }

    // Whether the connection is started (the Start/Stop command toggles it) and the indicator's
    // view of the device.
    bool ConnectionStarted() const;
    const CLinkWatch& LinkWatch() const { return link_; }
    bool IndicatorActive() const { return indicatorActive_; }

    // The loss timer's period; one second unless a test shortens it.
    void SetLossTickInterval(int ms);

Q_SIGNALS:
    // Emitted after every text was re-applied in a new language (pages listen to it).
    void LanguageChanged();
    // The device answered after start-up, an address change while stopped, or a silence of 300
    // seconds: every page is to be read again.
    void ReadAllDue();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct SCommands {
        QAction* loadSettings = nullptr;
        QAction* saveSettings = nullptr;
        QAction* exit = nullptr;
        QAction* readAll = nullptr;
        QAction* saveAll = nullptr;
        QAction* saveModified = nullptr;
        QAction* setDefaults = nullptr;
        QAction* startStop = nullptr;
        QAction* about = nullptr;
        QAction* help = nullptr;
    };

    void BuildCommands();
    void BuildMenus();
    void BuildLanguageMenu();
    void BuildToolBar();
    void BuildPages();
    void BuildDeviceCommands();
    // Save to file and Load from file with the file chosen in the file window.
    void SaveToChosenFile();
    void LoadFromChosenFile();
    void ShowFileError(const QString& path, int error);
    void ApplyTexts();
    void ApplyTabTitles();
    void ApplyTitle();
    void OnNotify(const SNotifyMessage& message);
    void OnDeviceLink(BusError bus, ModemError modem);
    void OnIdentity(std::uintptr_t reply);
    void ShowIndicator(bool active);
    // Opens the configured port with the saved connection settings and starts polling; a modem
    // is dialled in the background at start-up and in the modem-connect window on Start.
    void Connect(bool atStartUp);
    void StartStop();
    void PostStatusRequest();
    void PostIdentificationRequest();
    void ShowAbout();
    void OpenHelp();
    // Stores the window's values into the configuration and writes settings.cfg.
    void SaveSettings();

    CNotifyBridge* bridge_;
    SCommands commands_;
    QMenu* fileMenu_ = nullptr;
    QMenu* deviceMenu_ = nullptr;
    QMenu* languageMenu_ = nullptr;
    QMenu* helpMenu_ = nullptr;
    QActionGroup* languages_ = nullptr;
    std::vector<std::string> languageNames_;
    QToolButton* indicator_ = nullptr;
    CPageTabs* tabs_ = nullptr;
    CStatusCtrl* statusArea_ = nullptr;
    CFileManagerCtrl* fileManager_ = nullptr;
    CSynchronizationDlg* syncPage_ = nullptr;
    CArchivingParamsCtrl* commonPage_ = nullptr;
    CConfiguratorSettingsCtrl* channelsPage_ = nullptr;
    CCSPanelTopCtrl* inputsPage_ = nullptr;
    CSynchronizationGroup* syncGroup_ = nullptr;
    CCSPanelRightCtrl* panel_ = nullptr;
    QHBoxLayout* pagesRow_ = nullptr;
    QVBoxLayout* rightColumn_ = nullptr;
    std::array<QWidget*, kPageCount> pages_{};
    CDeviceCommands* deviceCommands_ = nullptr;
    QString deviceText_;
    bool exiting_ = false;  // Exit closes without saving

    CLinkWatch link_;
    bool indicatorActive_ = false;
    QTimer* statusTimer_;
    QTimer* lossTimer_;
};

}  // namespace trv::ui
