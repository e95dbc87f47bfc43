/*
 * Builds and runs the main window: menus, a tool bar, six tab pages, the communication panel, the
 * synchronization group and the status area, and connects them to the polling queue and the
 * session. Device notifications reach OnNotify through the bridge. Each link outcome goes through
 * link_, whose reaction drives the connection indicator, the loss timer, identification requests
 * and the automatic Read all. Whole-device and file commands are handed to CDeviceCommands.
 * Closing stops the queue and, unless Exit was chosen, stores the settings.
 */
#include "ui/shell/main_window.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QIcon>
#include <QMenuBar>
#include <QMessageBox>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <cerrno>
#include <cstring>

#include "operations/polling_queue.h"
#include "platform/paths.h"
#include "settings/configuration.h"
#include "settings/localization.h"
#include "ui/configurator/archiving_params_page.h"
#include "ui/configurator/channels_page.h"
#include "ui/configurator/communication_panel.h"
#include "ui/configurator/current_inputs_page.h"
#include "ui/configurator/live_values_page.h"
#include "ui/file_manager/file_manager_page.h"
#include "ui/shell/about_dialog.h"
#include "ui/shell/status_area.h"
#include "ui/shell/sync_group.h"
#include "ui/shell/sync_page.h"
#include "ui/shell/texts.h"
#include "ui/widgets/editable_list.h"
#include "ui/widgets/notify_bridge.h"
#include "ui/widgets/page_tabs.h"

namespace trv::ui {
namespace {

// Tab titles, in tab order.
constexpr std::array<std::string_view, CTRV340ConfiguratorDlg::kPageCount> kPageTitles = {
    "IDS_CONFIGURATORSETTINGS_TABNAME", "IDS_FILEMANAGER_TABNAME", "IDS_RESULTS_TABNAME",
    "IDS_COMMON_PARAMS_ARCHIVE_CHANNEL", "IDS_CURRENT_INPUT_CONFIGURATION", "IDS_SYNC_MEMORY_CARD"};

// At most this many languages get a menu item.
constexpr std::size_t kMaxLanguages = 100;

// The folder of the program's documentation: share/doc/trv340 of an installed copy, docs/ of a
// build's source tree, or the program's own folder.
QString DocumentationFolder() {
    // Relative candidates are resolved against the executable's folder, not the working directory.
    // The first one that exists is used; otherwise the executable's folder itself is returned.
    const QDir exe(ToQString(GetExeFolder()));
    for (const QString& candidate : {QStringLiteral("../share/doc/trv340"), QStringLiteral("../../docs")})
        if (exe.exists(candidate)) return QDir::cleanPath(exe.absoluteFilePath(candidate));
    return exe.absolutePath();
}

// The text with a mnemonic on its first letter that is not taken yet (lower case letters), which
// it then takes; a text without a free letter gets none.
QString WithMnemonic(QString text, QString& taken) {
    // Literal ampersands are doubled first, so they show as text instead of being taken as
    // mnemonic marks.
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    // Example: with taken = "rwud" and text "Device", 'd' is taken and 'e' is free. The result is
    // "D&evice", and taken becomes "rwude".
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar letter = text[at].toLower();
        // A letter right after an ampersand is skipped, so the inserted '&' never joins an escaped
        // "&&". For example, "R&D" becomes "R&&D", and its 'D' is never marked.
        if (!letter.isLetter() || taken.contains(letter) || (at > 0 && text[at - 1] == QLatin1Char('&'))) continue;
        taken += letter;
        return text.insert(at, QLatin1Char('&'));
    }
    return text;
}

}  // namespace

CTRV340ConfiguratorDlg::CTRV340ConfiguratorDlg(QWidget* parent)
    : QMainWindow(parent),
      bridge_(new CNotifyBridge(this)),
      statusTimer_(new QTimer(this)),
      lossTimer_(new QTimer(this)) {
    // Notifications sent to the bridge's handle arrive here as Notified signals handled by
    // OnNotify.
    connect(bridge_, &CNotifyBridge::Notified, this, &CTRV340ConfiguratorDlg::OnNotify);
    setWindowIcon(QIcon(QStringLiteral(":/icons/trv340.svg")));
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    // The build order matters. The menus and tool bar add the actions BuildCommands made.
    // BuildPages creates panel_ and the pages that BuildDeviceCommands passes on. ApplyTexts needs
    // every menu, action, indicator and tab to exist.
    BuildCommands();
    BuildMenus();
    BuildToolBar();
    BuildPages();
    BuildDeviceCommands();
    ApplyTexts();

    // The session reports every exchange to the status area and this window; the queue's replies
    // come to both too.
    GetModBusHelper()->SetNotifyWindows(statusArea_->NotifyTarget(), bridge_->Handle());
    GetPollingQueue()->SetReceiver(EPollingReceiver::StatusArea, statusArea_->NotifyTarget());
    GetPollingQueue()->SetReceiver(EPollingReceiver::MainWindow, bridge_->Handle());
    // Once a second a device state request is posted; PostStatusRequest itself skips ticks while
    // polling is off.
    statusTimer_->setInterval(1000);
    connect(statusTimer_, &QTimer::timeout, this, &CTRV340ConfiguratorDlg::PostStatusRequest);
    lossTimer_->setInterval(1000);
    connect(lossTimer_, &QTimer::timeout, this, [this] {
        // The loss timer stops itself the first time OnLossTick returns false.
        if (!link_.OnLossTick()) lossTimer_->stop();
    });
    // Both connection flags are set before the first identification request is posted, and the
    // status timer starts last, so its first tick comes after that request.
    Connect(true);
    PostIdentificationRequest();
    statusTimer_->start();
}

CTRV340ConfiguratorDlg::~CTRV340ConfiguratorDlg() {
    // Nothing the queue or the session still sends may be meant for a window that is gone.
    GetPollingQueue()->Stop();
    GetPollingQueue()->SetReceiver(EPollingReceiver::MainWindow, 0);
    GetPollingQueue()->SetReceiver(EPollingReceiver::StatusArea, 0);
    GetModBusHelper()->SetNotifyWindows(0, 0);
}

bool CTRV340ConfiguratorDlg::ConnectionStarted() const { return GetConfiguration()->ConnectionStarted; }

void CTRV340ConfiguratorDlg::SetLossTickInterval(int ms) { lossTimer_->setInterval(ms); }

void CTRV340ConfiguratorDlg::Connect(bool atStartUp) {
    CConfigurationData* configuration = GetConfiguration();
    // Both flags go true before the panel opens the line, so status ticks and OnDeviceLink treat
    // the connection as started from the first exchange.
    configuration->ConnectionStarted = true;
    configuration->PollingEnabled = true;
    // At start-up the window is not shown yet: a modem is dialled in the background queue.
    panel_->OpenAndApply(atStartUp ? CCSPanelRightCtrl::EDial::Background : CCSPanelRightCtrl::EDial::Window);
}

void CTRV340ConfiguratorDlg::PostStatusRequest() {
    const CConfigurationData* configuration = GetConfiguration();
    if (!configuration->PollingEnabled) return;
    // The address is read from the configuration at each post, so a changed device address is used
    // from the next tick on.
    GetPollingQueue()->Post(MakeDeviceRequest<EDeviceRequestType::ReadTrvState>(configuration->device_address));
}

void CTRV340ConfiguratorDlg::PostIdentificationRequest() {
    CPollingQueue* queue = GetPollingQueue();
    // link_ learns of the identification only when the queue accepted the request, together with
    // what queue->Stops() returns at that moment.
    if (queue->Post(MakeDeviceRequest<EDeviceRequestType::GetSlaveId>(GetConfiguration()->device_address)))
        link_.IdentificationPosted(queue->Stops());
}

void CTRV340ConfiguratorDlg::StartStop() {
    CConfigurationData* configuration = GetConfiguration();
    // Start branch: statistics are reset and the panel takes the chosen connection before
    // Connect(false), which dials a modem in a window because the main window is already shown.
    if (!configuration->ConnectionStarted) {
        GetModBusHelper()->ResetStatistics();
        panel_->OnConnectionStarted();
        panel_->TakeConnectionChoice();
        commands_.startStop->setIcon(QIcon(QStringLiteral(":/icons/running.svg")));
        indicator_->setVisible(true);
        Connect(false);
        return;
    }
    commands_.startStop->setIcon(QIcon(QStringLiteral(":/icons/stopped.svg")));
    statusArea_->OnConnectionStopped();
    panel_->OnConnectionStopped();
    GetPollingQueue()->Stop();
    GetModBusHelper()->CloseConnection();
    // The closed line is reported as a time-out while ConnectionStarted is still true, so
    // OnDeviceLink does not return early and link_ and the indicator see the loss. The flags are
    // cleared only at the end.
    OnDeviceLink(BusError::Timeout, ModemError::Timeout);
    link_.OnStop();
    lossTimer_->stop();
    indicator_->setVisible(false);
    configuration->ConnectionStarted = false;
    configuration->PollingEnabled = false;
}
NotifyHandle CTRV340ConfiguratorDlg::NotifyTarget() const { return bridge_->Handle(); }

void CTRV340ConfiguratorDlg::BuildCommands() {
    // Each action is also added to the window, so its shortcut works even when the action is in no
    // menu or tool bar, as with F10 and Help.
    const auto make = [this](const char* icon, const QKeySequence& shortcut) {
        auto* action = new QAction(this);
        if (icon) action->setIcon(QIcon(QStringLiteral(":/icons/") + icon));
        action->setShortcut(shortcut);
        addAction(action);
        return action;
    };
    commands_.loadSettings = make("load_from_file.svg", QKeySequence(Qt::CTRL | Qt::Key_O));
    commands_.saveSettings = make("save_to_file.svg", QKeySequence(Qt::CTRL | Qt::Key_S));
    // Alt+F4 stays the window manager's close request, which saves the settings; Exit does not.
    commands_.exit = make(nullptr, QKeySequence());
    commands_.readAll = make("read_all.svg", QKeySequence(Qt::ALT | Qt::Key_R));
    commands_.saveAll = make("save_all.svg", QKeySequence(Qt::ALT | Qt::Key_W));
    commands_.saveModified = make("save_modified.svg", QKeySequence(Qt::ALT | Qt::Key_U));
    commands_.setDefaults = make(nullptr, QKeySequence(Qt::ALT | Qt::Key_D));
    commands_.startStop = make("running.svg", QKeySequence(Qt::Key_Pause));
    commands_.about = make(nullptr, QKeySequence());
    commands_.help = make(nullptr, QKeySequence(QKeySequence::HelpContents));
    // F10 opens the first menu, as on the desktops; the arrows go on from there.
    connect(make(nullptr, QKeySequence(Qt::Key_F10)), &QAction::triggered, this,
            [this] { menuBar()->setActiveAction(fileMenu_->menuAction()); });

    // exiting_ makes closeEvent skip SaveSettings.
    connect(commands_.exit, &QAction::triggered, this, [this] {
        exiting_ = true;
        close();
    });
    connect(commands_.about, &QAction::triggered, this, &CTRV340ConfiguratorDlg::ShowAbout);
    connect(commands_.startStop, &QAction::triggered, this, &CTRV340ConfiguratorDlg::StartStop);
    connect(commands_.help, &QAction::triggered, this, &CTRV340ConfiguratorDlg::OpenHelp);
}

void CTRV340ConfiguratorDlg::BuildDeviceCommands() {
    // The page pointers exist only after BuildPages. Read all's identify step posts the same
    // identification request as start-up does.
    deviceCommands_ = new CDeviceCommands({panel_, channelsPage_, commonPage_, inputsPage_, syncPage_},
                                          [this] { PostIdentificationRequest(); }, this);
    connect(commands_.readAll, &QAction::triggered, this, [this] { deviceCommands_->ReadAll(); });
    connect(commands_.saveAll, &QAction::triggered, this, [this] { deviceCommands_->SaveAll(false); });
    connect(commands_.saveModified, &QAction::triggered, this, [this] { deviceCommands_->SaveAll(true); });
    connect(commands_.setDefaults, &QAction::triggered, this, [this] { deviceCommands_->SetDefaults(); });
    connect(commands_.saveSettings, &QAction::triggered, this, &CTRV340ConfiguratorDlg::SaveToChosenFile);
    connect(commands_.loadSettings, &QAction::triggered, this, &CTRV340ConfiguratorDlg::LoadFromChosenFile);
    // Queued: the automatic Read all starts from the event loop, not inside the notification
    // that made it due.
    connect(this, &CTRV340ConfiguratorDlg::ReadAllDue, this, [this] { deviceCommands_->ReadAll(); },
            Qt::QueuedConnection);
}

void CTRV340ConfiguratorDlg::SaveToChosenFile() {
    // A QFileDialog object is used instead of the static helper so a default suffix can be set: a
    // name typed without an extension gets .cfg.
    QFileDialog chooser(this, Text("IDS_SAVE_TO_FILE"), QString(), QStringLiteral("Config files (*.cfg)"));
    chooser.setAcceptMode(QFileDialog::AcceptSave);  // asks before overwriting
    chooser.setDefaultSuffix(QStringLiteral("cfg"));
    // Cancelled or nothing chosen: nothing is written.
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return;
    const QString path = chooser.selectedFiles().first();
    if (!deviceCommands_->SaveToFile(ToUtf8(path))) ShowFileError(path, errno);
}

void CTRV340ConfiguratorDlg::LoadFromChosenFile() {
    const QString path =
        QFileDialog::getOpenFileName(this, Text("IDS_READ_FROM_FILE"), QString(), QStringLiteral("Config files (*.cfg)"));
    if (path.isEmpty()) return;
    // errno is cleared so that a failure which sets no errno shows only the path, without an
    // earlier, unrelated reason.
    errno = 0;
    if (!deviceCommands_->LoadFromFile(ToUtf8(path))) ShowFileError(path, errno);
}

void CTRV340ConfiguratorDlg::ShowFileError(const QString& path, int error) {
    QString text = Text("IDS_FILE_OPEN_ERROR") + QStringLiteral(":\n") + path;
    // An error of zero adds no reason line.
    if (error != 0) text += QStringLiteral("\n") + QString::fromLocal8Bit(std::strerror(error));
    QMessageBox::warning(this, Text("IDS_MAINFORM_CAPTION"), text);
}

void CTRV340ConfiguratorDlg::BuildMenus() {
    // Menus are created without titles; ApplyTexts sets them, with mnemonics, at start-up and
    // after each language switch.
    fileMenu_ = menuBar()->addMenu(QString());
    fileMenu_->addAction(commands_.loadSettings);
    fileMenu_->addAction(commands_.saveSettings);
    fileMenu_->addSeparator();
    fileMenu_->addAction(commands_.exit);

    deviceMenu_ = menuBar()->addMenu(QString());
    deviceMenu_->addAction(commands_.readAll);
    deviceMenu_->addAction(commands_.saveAll);
    deviceMenu_->addAction(commands_.saveModified);
    deviceMenu_->addSeparator();
    deviceMenu_->addAction(commands_.setDefaults);

    languageMenu_ = menuBar()->addMenu(QString());
    BuildLanguageMenu();

    helpMenu_ = menuBar()->addMenu(QString());
    // The Help menu holds only a separator and About. commands_.help is on no menu and works
    // through its shortcut because BuildCommands added it to the window.
    helpMenu_->addSeparator();
    helpMenu_->addAction(commands_.about);
}

void CTRV340ConfiguratorDlg::BuildLanguageMenu() {
    // The group is exclusive, so checking one language item unchecks the others.
    languages_ = new QActionGroup(this);
    languages_->setExclusive(true);
    languageNames_ = GetLocalization()->GetLanguageNames();
    // The list is truncated, so item indexes and languageNames_ stay one to one for
    // SwitchLanguage.
    if (languageNames_.size() > kMaxLanguages) languageNames_.resize(kMaxLanguages);
    const std::string current = GetLocalization()->GetCurrentLanguage();
    for (std::size_t n = 0; n < languageNames_.size(); ++n) {
        QAction* item = languageMenu_->addAction(ToQString(languageNames_[n]));
        item->setCheckable(true);
        item->setChecked(languageNames_[n] == current);
        languages_->addAction(item);
        // Each item carries its index into languageNames_, not the name, and SwitchLanguage checks
        // that index against the list.
        connect(item, &QAction::triggered, this, [this, n] { SwitchLanguage(static_cast<int>(n)); });
    }
}

void CTRV340ConfiguratorDlg::BuildToolBar() {
    QToolBar* bar = addToolBar(QStringLiteral("commands"));
    bar->setObjectName(QStringLiteral("commands"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setIconSize(QSize(24, 24));
    // Only the device commands, the file commands and Start/Stop go on the bar; Exit, Set
    // defaults, About and Help do not.
    for (QAction* command : {commands_.readAll, commands_.saveAll, commands_.saveModified, commands_.saveSettings,
                             commands_.loadSettings, commands_.startStop})
        bar->addAction(command);
    // The indicator is a button without an action: it only shows whether the device answers.
    indicator_ = new QToolButton(bar);
    indicator_->setObjectName(QStringLiteral("connectionIndicator"));
    indicator_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    indicator_->setIcon(QIcon(QStringLiteral(":/icons/link_inactive.svg")));
    indicator_->setAutoRaise(true);
    indicator_->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(indicator_);
}

void CTRV340ConfiguratorDlg::BuildPages() {
    auto* central = new QWidget(this);
    tabs_ = new CPageTabs(central);
    tabs_->setObjectName(QStringLiteral("pages"));
    // One widget per tab index. The page constants decide which class fills each tab; an index
    // that matches none gets an empty QWidget. Typed pointers are kept for the connections below
    // and for CDeviceCommands.
    for (int tab = 0; tab < kPageCount; ++tab) {
        QWidget*& page = pages_[static_cast<std::size_t>(tab)];
        if (tab == kChannelsPage)
            page = channelsPage_ = new CConfiguratorSettingsCtrl(tabs_);
        else if (tab == kSyncPage)
            page = syncPage_ = new CSynchronizationDlg(tabs_);
        else if (tab == kFileManagerPage)
            page = fileManager_ = new CFileManagerCtrl(tabs_);
        else if (tab == kLiveValuesPage)
            page = new CResultCtrl(tabs_);
        else if (tab == kCommonPage)
            page = commonPage_ = new CArchivingParamsCtrl(tabs_);
        else if (tab == kCurrentInputsPage)
            page = inputsPage_ = new CCSPanelTopCtrl(tabs_);
        else
            page = new QWidget(tabs_);
        tabs_->addTab(page, QString());
    }
    connect(this, &CTRV340ConfiguratorDlg::LanguageChanged, syncPage_, &CSynchronizationDlg::ApplyTexts);
    // The live values page has no typed member, so its stored pointer is cast back to the class
    // created for that tab.
    connect(this, &CTRV340ConfiguratorDlg::LanguageChanged, static_cast<CResultCtrl*>(pages_[kLiveValuesPage]),
            &CResultCtrl::ApplyTexts);
    connect(this, &CTRV340ConfiguratorDlg::LanguageChanged, commonPage_, &CArchivingParamsCtrl::ApplyTexts);
    connect(this, &CTRV340ConfiguratorDlg::LanguageChanged, channelsPage_, &CConfiguratorSettingsCtrl::ApplyTexts);
    channelsPage_->ShowConfiguration();
    // A device mode chosen on the common page is passed to the channel table.
    connect(commonPage_, &CArchivingParamsCtrl::DeviceModeChanged, channelsPage_, &CConfiguratorSettingsCtrl::OnDeviceMode);
    connect(this, &CTRV340ConfiguratorDlg::LanguageChanged, inputsPage_, &CCSPanelTopCtrl::ApplyTexts);
    tabs_->setCurrentIndex(0);
    // The keyboard starts in the first page's grid: on the tab bar its focus would not show.
    channelsPage_->Table().setFocus();
    statusArea_ = new CStatusCtrl(central);
    connect(this, &CTRV340ConfiguratorDlg::LanguageChanged, fileManager_, &CFileManagerCtrl::ApplyTexts);
    // The file manager's card panel is enabled or disabled following the card state that the
    // status area reports.
    connect(statusArea_, &CStatusCtrl::CardStateChanged, fileManager_, &CFileManagerCtrl::SetCardPanelEnabled);
    connect(fileManager_, &CFileManagerCtrl::SyncPauseRequested, this, &CTRV340ConfiguratorDlg::PauseSynchronization);
    connect(fileManager_, &CFileManagerCtrl::SyncResumeRequested, this, &CTRV340ConfiguratorDlg::ResumeSynchronization);
    panel_ = new CCSPanelRightCtrl(bridge_->Handle(), central);
    connect(this, &CTRV340ConfiguratorDlg::LanguageChanged, panel_, &CCSPanelRightCtrl::ApplyTexts);
    connect(panel_, &CCSPanelRightCtrl::StopConnectionRequested, this, [this] {
        // Only a started connection is toggled, so a stop request that arrives while stopped does
        // nothing.
        if (ConnectionStarted()) StartStop();
    });
    syncGroup_ = new CSynchronizationGroup(*syncPage_, central);
    connect(this, &CTRV340ConfiguratorDlg::LanguageChanged, syncGroup_, &CSynchronizationGroup::ApplyTexts);
    // The pages on the left, the communication panel and the synchronization beside them, the
    // status area below both.
    rightColumn_ = new QVBoxLayout;
    rightColumn_->addWidget(panel_);
    rightColumn_->addWidget(syncGroup_);
    rightColumn_->addStretch(1);
    pagesRow_ = new QHBoxLayout;
    pagesRow_->addWidget(tabs_, 1);
    pagesRow_->addLayout(rightColumn_, 0);
    auto* layout = new QVBoxLayout(central);
    // There is no bottom margin, so the status area sits on the window's lower edge.
    layout->setContentsMargins(4, 4, 4, 0);
    layout->addLayout(pagesRow_, 1);
    layout->addWidget(statusArea_);
    setCentralWidget(central);
}

// Runs at start-up and on each language switch; every text is read anew in the current language.
void CTRV340ConfiguratorDlg::ApplyTexts() {
    ApplyTitle();
    // Alt + a letter opens a menu; the letters of the Alt shortcuts of the commands stay theirs.
    QString taken;
    // Collects the keys of single-step Alt shortcuts. Alt+R, W, U and D give "rwud", so the menu
    // titles avoid those letters.
    for (const QAction* command : actions())
        for (const QKeySequence& key : command->shortcuts())
            if (key.count() == 1 && key[0].keyboardModifiers() == Qt::AltModifier)
                taken += QKeySequence(key[0].key()).toString().toLower();
    // Titles take their letters in this order, so an earlier menu wins a letter that a later one
    // also wants.
    fileMenu_->setTitle(WithMnemonic(Text("IDS_FILE"), taken));
    deviceMenu_->setTitle(WithMnemonic(Text("IDS_MENU_DEVICE"), taken));
    languageMenu_->setTitle(WithMnemonic(Text("IDS_LANGUAGE"), taken));
    helpMenu_->setTitle(WithMnemonic(Text("IDS_HELP"), taken));
    commands_.loadSettings->setText(Text("IDS_MENU_LOAD_SETTINGS"));
    commands_.loadSettings->setIconText(Text("IDS_READ_FROM_FILE"));
    commands_.saveSettings->setText(Text("IDS_MENU_SAVE_SETTINGS"));
    commands_.saveSettings->setIconText(Text("IDS_SAVE_TO_FILE"));
    commands_.exit->setText(Text("IDS_FILE_EXIT"));
    commands_.readAll->setText(Text("IDS_MENU_READ_ALL"));
    commands_.readAll->setIconText(Text("IDS_READALL"));
    commands_.saveAll->setText(Text("IDS_MENU_SAVE_ALL"));
    commands_.saveAll->setIconText(Text("IDS_SAVEALL"));
    commands_.saveModified->setText(Text("IDS_MENU_SAVE_MODIFIED"));
    commands_.saveModified->setIconText(Text("IDS_SAVECHANGED"));
    commands_.setDefaults->setText(Text("IDS_SET_DEFAULT"));
    commands_.startStop->setText(Text("IDS_START_STOP"));
    commands_.about->setText(Text("IDS_HELP_ABOUT"));
    // The indicator keeps its state across a language switch through indicatorActive_.
    indicator_->setText(Text(indicatorActive_ ? "IDS_CONNECTION_ACTIVE" : "IDS_CONNECTION_INACTIVE"));
    ApplyTabTitles();
}

void CTRV340ConfiguratorDlg::ApplyTabTitles() {
    QStringList titles;
    for (std::string_view key : kPageTitles) titles << Text(key);
    // The room beside the panel at the window's smallest width.
    tabs_->SetTitles(titles, kMinimumWidth - CCSPanelRightCtrl::kPanelWidth -
                                 2 * style()->pixelMetric(QStyle::PM_LayoutLeftMargin));
}

void CTRV340ConfiguratorDlg::ApplyTitle() {
    const QString caption = Text("IDS_MAINFORM_CAPTION");
    // Without an identified device the title is only the caption; after OnIdentity it also shows
    // the device text.
    setWindowTitle(deviceText_.isEmpty() ? caption
                                         : QStringLiteral("%1   %2: %3").arg(caption, Text("IDS_CURRENT_DEVICE"), deviceText_));
}

void CTRV340ConfiguratorDlg::SwitchLanguage(int n) {
    // An index outside the language list is ignored.
    if (n < 0 || static_cast<std::size_t>(n) >= languageNames_.size()) return;
    // The item is checked here, so the menu agrees with the selected language whoever calls this.
    languages_->actions().at(n)->setChecked(true);
    CConfigurationData* configuration = GetConfiguration();
    // The language in use is kept as the previous one before it is replaced.
    configuration->prev_language = configuration->language;
    configuration->language = languageNames_[static_cast<std::size_t>(n)];
    GetLocalization()->SelectLanguage(configuration->language);
    ApplyTexts();
    // The pages retranslate after the window's own texts; each page's ApplyTexts is connected to
    // this signal in BuildPages.
    Q_EMIT LanguageChanged();
}

void CTRV340ConfiguratorDlg::OnNotify(const SNotifyMessage& message) {
    switch (message.message) {
        case WM_DEVICE_LINK:
            // wParam and lParam carry the bus and modem results of one exchange; the panel's
            // statistics are refreshed after each one.
            OnDeviceLink(static_cast<BusError>(message.wParam), static_cast<ModemError>(message.lParam));
            panel_->RefreshStatistics();
            break;
        case WM_DEVICE_ADDRESS:
            // The requests take the address from the configuration when they are posted.
            if (!ConnectionStarted()) link_.RequestReadAll();
            break;
        case WM_CURRENT_DEVICE_TEXT:
            panel_->OnCurrentDeviceText();
            break;
        case WM_DEVICE_IDENTITY:
            OnIdentity(message.wParam);
            break;
        case WM_MODEM_DIAL_DONE:
            // The reply is taken out of the queue, so it is not left waiting there.
            GetPollingQueue()->TakeReply(message.wParam);  // the dial's outcome shows in the next exchanges
            break;
        case WM_MODEM_LINK_LOST:
            // A lost modem link stops a started connection, as Start/Stop would.
            if (ConnectionStarted()) StartStop();
            break;
        default:
            break;
    }
}

void CTRV340ConfiguratorDlg::OnDeviceLink(BusError bus, ModemError modem) {
    // Ignored once the connection is stopped. link_ first gets the queue's current Stops() value,
    // then judges the exchange; its reaction says which of the indicator, the loss timer,
    // identification and Read all to act on.
    if (!ConnectionStarted()) return;
    link_.OnQueueStops(GetPollingQueue()->Stops());
    const SLinkReaction reaction = link_.OnExchange(bus, modem);
    if (reaction.indicator != SLinkReaction::EIndicator::Unchanged)
        ShowIndicator(reaction.indicator == SLinkReaction::EIndicator::Active);
    if (reaction.startLossTimer) lossTimer_->start();
    if (reaction.stopLossTimer) lossTimer_->stop();
    // While a progress window holds the polling, the next answer after it asks again.
    if (reaction.identify && GetConfiguration()->PollingEnabled) PostIdentificationRequest();
    if (reaction.readAll) Q_EMIT ReadAllDue();
}

void CTRV340ConfiguratorDlg::ShowIndicator(bool active) {
    indicatorActive_ = active;
    indicator_->setIcon(QIcon(active ? QStringLiteral(":/icons/link_active.svg") : QStringLiteral(":/icons/link_inactive.svg")));
    indicator_->setText(Text(active ? "IDS_CONNECTION_ACTIVE" : "IDS_CONNECTION_INACTIVE"));
}

void CTRV340ConfiguratorDlg::OnIdentity(std::uintptr_t reply) {
    // The reply is taken whether or not it failed, and link_ learns of the answer, or of none,
    // before any check can return early.
    const std::unique_ptr<SDeviceRequest> identity = GetPollingQueue()->TakeReply(reply);
    link_.IdentificationAnswered(identity.get());
    if (!identity || identity->failed) return;
    const std::string* text = ResultOf<EDeviceRequestType::GetSlaveId>(*identity);
    // A missing or empty identity text keeps the previous title.
    if (!text || text->empty()) return;
    deviceText_ = ToQString(*text);
    ApplyTitle();
}

// kind is passed on unchanged to the synchronization group.
void CTRV340ConfiguratorDlg::PauseSynchronization(int kind) { syncGroup_->Pause(kind); }

void CTRV340ConfiguratorDlg::ResumeSynchronization() { syncGroup_->Resume(); }

void CTRV340ConfiguratorDlg::ShowAbout() {
    CAboutDialog about(this);
    about.exec();
}

void CTRV340ConfiguratorDlg::OpenHelp() {
    // The documentation folder is opened with the desktop's default handler for local folders.
    QDesktopServices::openUrl(QUrl::fromLocalFile(DocumentationFolder()));
}

void CTRV340ConfiguratorDlg::SaveSettings() {
    // The pages' fields are stored into the configuration before the settings file is written from
    // it. On failure, the app-data path and the system's reason for errno are shown.
    deviceCommands_->StoreAll();
    if (WriteSettingsFile(*GetConfiguration())) return;
    QMessageBox::warning(this, Text("IDS_MAINFORM_CAPTION"),
                         QStringLiteral("%1\n%2").arg(ToQString(GetAppDataPath(true)), QString::fromLocal8Bit(std::strerror(errno))));
}

void CTRV340ConfiguratorDlg::closeEvent(QCloseEvent* event) {
    // Polling and the status timer stop before the settings are written, so no new request starts
    // while the window closes. The file manager is closed last, and the close is always accepted.
    GetPollingQueue()->Stop();
    statusTimer_->stop();
    if (!exiting_) SaveSettings();
    fileManager_->Close();
    event->accept();
}

}  // namespace trv::ui
