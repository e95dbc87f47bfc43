/*
 * Builds the file manager page: a command toolbar across the top, a drive bar above the PC side,
 * and a space line and a path line over each panel. Below them sit the PC and card panels side by
 * side, then a status line shown only after failed PC deletions. The commands are QActions shared
 * by the toolbar and both panels' context menus; which ones are enabled follows the panel that
 * last took the focus and, on the PC side, how many CSV files are selected. Copy and card deletion
 * ask a running synchronization to pause (kinds 2 and 0) and to resume when done, and they and PC
 * deletion list a panel again to show the result. The card panel stays disabled until
 * SetCardPanelEnabled.
 */
#include "ui/file_manager/file_manager_page.h"

#include <QAction>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QStorageInfo>
#include <QToolBar>
#include <filesystem>
#include <memory>
#include <string_view>

#include "link/modbus_helper.h"
#include "operations/copy_files_folders_operation.h"
#include "operations/delete_files_folders_device_operation.h"
#include "operations/delete_files_folders_operation.h"
#include "operations/device_card_files.h"
#include "operations/local_folder.h"
#include "platform/paths.h"
#include "protocol/card_path.h"
#include "settings/configuration.h"
#include "settings/localization.h"
#include "settings/text_format.h"
#include "ui/file_manager/archive_tools.h"
#include "ui/file_manager/card_panel.h"
#include "ui/file_manager/file_manager_questions.h"
#include "ui/file_manager/create_folder_dialog.h"
#include "ui/file_manager/pc_panel.h"
#include "ui/shell/texts.h"
#include "ui/widgets/copy_files_dialog.h"
#include "ui/widgets/long_run_dialog.h"

namespace trv::ui {
namespace {

// The look of one command: the key of its text and its icon file under :/icons/.
struct SCommandLook {
    std::string_view textKey;
    const char* icon;
};

// In toolbar order.
constexpr std::array<SCommandLook, CFileManagerCtrl::kCommandCount> kCommandLooks = {{
    {"IDS_TOOLBAR_REFRESH", "refresh.svg"},
    {"IDS_TOOLBAR_COPY", "copy.svg"},
    {"IDS_TOOLBAR_DELETE", "delete.svg"},
    {"IDS_CREATE_FOLDER", "new_folder.svg"},
    {"IDS_CHECK_SIGN", "check_sign.svg"},
    {"IDS_REMOVE_SIGN", "remove_sign.svg"},
    {"IDS_MERGE_FILES", "merge.svg"},
    {"IDS_3_EXTREMUS", "extremes.svg"},
    {"IDS_SELECT_BY", "range.svg"},
}};

// The archive tools' buttons and what they run on the selected CSV files.
using ArchiveTool = void (*)(QWidget* parent, const QStringList& selected);
// BuildCommands connects each action to its tool, and OnPanelFocus and ApplyToolRule enable or
// disable them.
constexpr std::array<std::pair<CFileManagerCtrl::ECommand, ArchiveTool>, 5> kArchiveTools = {{
    {CFileManagerCtrl::kCheckSign, &CheckSignTool},
    {CFileManagerCtrl::kRemoveSign, &RemoveSignTool},
    {CFileManagerCtrl::kMerge, &MergeTool},
    {CFileManagerCtrl::kExtremes, &ThreeExtremesTool},
    {CFileManagerCtrl::kRange, &SelectByRangeTool},
}};

QString DriveImage(EVolumeImage image) {
    switch (image) {
        case EVolumeImage::Optical: return QStringLiteral(":/icons/drive_optical.svg");
        case EVolumeImage::Network: return QStringLiteral(":/icons/drive_network.svg");
        // Disk, and any value the switch does not name, falls through to the disk image.
        case EVolumeImage::Disk: break;
    }
    return QStringLiteral(":/icons/drive_disk.svg");
}

// Drive roots end in "/": "/media/usb" becomes "/media/usb/", and an existing trailing slash is
// not doubled.
QString FolderOf(const QString& path) { return path.endsWith(u'/') ? path : path + u'/'; }

}  // namespace

CFileManagerCtrl::CFileManagerCtrl(QWidget* parent)
    : QWidget(parent),
      commandBar_(new QToolBar(this)),
      driveBar_(new QToolBar(this)),
      pcSpace_(new QLabel(this)),
      cardSpace_(new QLabel(this)),
      pcPath_(new QLabel(this)),
      cardPath_(new QLabel(this)),
      status_(new QLabel(this)),
      pc_(new CListPaneCtrl(this)),
      card_(new CDeviceFilesListCtrl(this)) {
    setObjectName(QStringLiteral("fileManager"));
    // Must run before BuildDriveBar, whose OrderTabStops collects the command buttons. It also
    // adds the actions to both panels' context menus, so the panels must already exist.
    BuildCommands();
    driveBar_->setObjectName(QStringLiteral("driveBar"));
    driveBar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    driveBar_->setIconSize(QSize(16, 16));
    // Fills drives_, which gives the PC panel its first folder below.
    BuildDriveBar();
    for (QLabel* line : {pcSpace_, cardSpace_, pcPath_, cardPath_}) {
        line->setIndent(3);
        line->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // A long path must not widen its half of the page.
        line->setMinimumWidth(1);
    }
    // Hidden until ShowDeletionFailures has a nonzero count to show.
    status_->setVisible(false);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(4);
    layout->setVerticalSpacing(2);
    // Row 0 holds the commands over both columns; the drive bar sits over the PC column only, and
    // the status line in row 5 spans both.
    layout->addWidget(commandBar_, 0, 0, 1, 2);
    layout->addWidget(driveBar_, 1, 0);
    layout->addWidget(pcSpace_, 2, 0);
    layout->addWidget(cardSpace_, 2, 1);
    layout->addWidget(pcPath_, 3, 0);
    layout->addWidget(cardPath_, 3, 1);
    layout->addWidget(pc_, 4, 0);
    layout->addWidget(card_, 4, 1);
    layout->addWidget(status_, 5, 0, 1, 2);
    // Equal stretch gives each panel half the width, and row 4, holding the panels, takes all
    // spare height.
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(4, 1);

    connect(pc_, &CListPaneCtrl::FolderChanged, this, [this] { pcPath_->setText(ToQString(pc_->Folder())); });
    connect(pc_, &CListPaneCtrl::DriveNumbersChanged, this, &CFileManagerCtrl::ShowPcSpace);
    // The archive tools' states are worked out again whenever the PC panel reports changed rows.
    connect(pc_, &CFilePanelCtrl::RowsChanged, this, &CFileManagerCtrl::ApplyToolRule);
    connect(pc_, &CFilePanelCtrl::FocusEntered, this, [this] { OnPanelFocus(pc_); });
    connect(card_, &CFilePanelCtrl::FocusEntered, this, [this] { OnPanelFocus(card_); });
    connect(card_, &CDeviceFilesListCtrl::FolderChanged, this,
            [this] { cardPath_->setText(ToQString(trv::CardPathLine(card_->Folder()))); });
    connect(card_, &CDeviceFilesListCtrl::CardStatusChanged, this, &CFileManagerCtrl::ShowCardSpace);
    // These are signal-to-signal connections: the card panel's pause and resume requests leave the
    // page as its own signals.
    connect(card_, &CDeviceFilesListCtrl::SyncPauseRequested, this, &CFileManagerCtrl::SyncPauseRequested);
    connect(card_, &CDeviceFilesListCtrl::SyncResumeRequested, this, &CFileManagerCtrl::SyncResumeRequested);

    // Texts are set before the first listing, so the commands and space lines have their words
    // from the start.
    ApplyTexts();
    // drives_ begins with "/", so the PC panel opens at the root.
    if (!drives_.empty()) pc_->Open(drives_.front().root);
    // The card panel starts without a folder and, from the line below, disabled.
    card_->Reset();
    ShowCardSpace();
    card_->setEnabled(false);
    // Focusing the page focuses the PC panel. OnPanelFocus is called directly, so the commands
    // match the PC panel at once.
    setFocusProxy(pc_);
    pc_->setFocus();
    OnPanelFocus(pc_);
}

void CFileManagerCtrl::BuildCommands() {
    commandBar_->setObjectName(QStringLiteral("fileCommands"));
    commandBar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    commandBar_->setIconSize(QSize(24, 24));
    for (int n = 0; n < kCommandCount; ++n) {
        // One action per command, in kCommandLooks order, stored at its ECommand index; the texts
        // come later from ApplyTexts.
        auto* action = new QAction(QIcon(QStringLiteral(":/icons/") + kCommandLooks[static_cast<std::size_t>(n)].icon),
                                   QString(), this);
        commandBar_->addAction(action);
        commands_[static_cast<std::size_t>(n)] = action;
    }
    // Both panels show the same actions in their context menus, so enabling a command affects the
    // toolbar and both menus alike.
    for (CFilePanelCtrl* panel : {static_cast<CFilePanelCtrl*>(pc_), static_cast<CFilePanelCtrl*>(card_)}) {
        panel->setContextMenuPolicy(Qt::ActionsContextMenu);
        panel->addActions({commands_.begin(), commands_.end()});
    }
    // The shortcuts act while the page is shown (its toolbar is visible) and the command enabled.
    commands_[kRefresh]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    commands_[kCopy]->setShortcut(QKeySequence(Qt::Key_F5));
    commands_[kDelete]->setShortcuts({QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_F8)});
    commands_[kCreateFolder]->setShortcut(QKeySequence(Qt::Key_F7));
    connect(commands_[kRefresh], &QAction::triggered, this, &CFileManagerCtrl::Refresh);
    connect(commands_[kCopy], &QAction::triggered, this, &CFileManagerCtrl::CopyFromCard);
    connect(commands_[kDelete], &QAction::triggered, this, &CFileManagerCtrl::DeleteSelection);
    connect(commands_[kCreateFolder], &QAction::triggered, this, &CFileManagerCtrl::CreateFolder);
    // tool = tool copies the function pointer, since a structured binding cannot be captured
    // directly before C++20.
    for (const auto& [command, tool] : kArchiveTools)
        connect(commands_[command], &QAction::triggered, this, [this, tool = tool] {
            QStringList files;
            // The selection is read when the button is pressed, as the full paths of its CSV rows
            // in selection order, and handed to the tool as QStrings.
            for (const std::string& file : SelectedCsvFiles()) files << ToQString(file);
            tool(window(), files);
        });
}

void CFileManagerCtrl::BuildDriveBar() {
    // Both are emptied first, so a rebuild from Refresh starts over instead of adding a second set
    // of buttons.
    driveBar_->clear();
    drives_.clear();
    const QString disk = DriveImage(EVolumeImage::Disk);
    // The root and the home folder always come first, before the mounted volumes.
    drives_.push_back({QStringLiteral("/"), "/", disk});
    drives_.push_back({QStringLiteral("~"), ToUtf8(FolderOf(QDir::homePath())), disk});
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const std::string type = volume.fileSystemType().toStdString();
        // Invalid volumes and those IsUserVolume rejects get no button.
        if (!volume.isValid() || !IsUserVolume(ToUtf8(volume.rootPath()), type, volume.device().toStdString()))
            continue;
        drives_.push_back({volume.displayName(), ToUtf8(FolderOf(volume.rootPath())), DriveImage(VolumeImageOf(type))});
    }
    for (std::size_t position = 0; position < drives_.size(); ++position) {
        const SDrive& drive = drives_[position];
        QAction* button = driveBar_->addAction(QIcon(drive.image), drive.name);
        button->setToolTip(ToQString(drive.root));
        // The lambda keeps the index, not a reference into drives_, and OnDriveClicked checks it
        // against drives_ as it is at that time.
        connect(button, &QAction::triggered, this, [this, position] { OnDriveClicked(static_cast<int>(position)); });
    }
    // The drive buttons are new widgets, so the tab chain is built again.
    OrderTabStops();
}

// A toolbar's buttons take no focus of their own accord: without this, the drives and the
// commands could not be reached from the keyboard. Tab goes from the PC panel to the card panel,
// then over the commands and the drives (a button is pressed with Space). The panels' context menu
// (the Menu key) holds the commands too, with the PC panel's tool rule while it has the focus.
void CFileManagerCtrl::OrderTabStops() {
    std::vector<QWidget*> stops{pc_, card_};
    for (QToolBar* bar : {commandBar_, driveBar_})
        for (QAction* action : bar->actions())
            if (QWidget* button = bar->widgetForAction(action)) {
                button->setFocusPolicy(Qt::TabFocus);
                stops.push_back(button);
            }
    // Chains each stop to the next: PC panel, card panel, every command button, then every drive
    // button.
    for (std::size_t n = 1; n < stops.size(); ++n) setTabOrder(stops[n - 1], stops[n]);
}

void CFileManagerCtrl::OnDriveClicked(int position) {
    if (position < 0 || static_cast<std::size_t>(position) >= drives_.size()) return;
    const std::string& root = drives_[static_cast<std::size_t>(position)].root;
    // A root that cannot be listed leaves the PC panel in its folder.
    if (CanListFolder(root)) pc_->Open(root);
}

void CFileManagerCtrl::Refresh() {
    // The drives are rebuilt first so that volumes mounted or removed since the last build show
    // up; the PC panel is then listed again in its own folder.
    BuildDriveBar();
    pc_->Open(pc_->Folder());
    // The card status is read even while the card panel is disabled; only the listing waits for
    // the panel to be enabled.
    card_->ReadCardStatus();
    if (card_->isEnabled()) card_->Open(CardFolderQuery(card_->Folder()));
}

void CFileManagerCtrl::ApplyTexts() {
    // Runs again on a language change: every command text, both panels' headers and the three text
    // lines are rebuilt.
    for (int n = 0; n < kCommandCount; ++n)
        commands_[static_cast<std::size_t>(n)]->setText(Text(kCommandLooks[static_cast<std::size_t>(n)].textKey));
    pc_->ApplyTexts();
    card_->ApplyTexts();
    ShowPcSpace();
    ShowCardSpace();
    ShowDeletionFailures();
}

void CFileManagerCtrl::Close() {
    // Only the rows go; the folders and the card status are kept.
    pc_->Model().Clear();
    card_->Model().Clear();
}

void CFileManagerCtrl::SetCardPanelEnabled(bool enabled) { card_->setEnabled(enabled); }

void CFileManagerCtrl::OnPanelFocus(CFilePanelCtrl* panel) {
    focusPanel_ = panel;
    const bool onCard = panel == card_;
    // Copy runs from the card to the PC, so it needs the card panel, while a new folder is made
    // only on the PC.
    commands_[kCopy]->setEnabled(onCard);
    commands_[kCreateFolder]->setEnabled(!onCard);
    if (onCard) {
        // The archive tools work on PC files only, so all five are off while the card panel has
        // the focus.
        for (const auto& tool : kArchiveTools) commands_[tool.first]->setEnabled(false);
        return;
    }
    ApplyToolRule();
}

void CFileManagerCtrl::ApplyToolRule() {
    std::size_t csvFiles = 0;
    const std::vector<int> rows = pc_->SelectedRows();
    // Counts the CSV files among the selected rows; ArchiveToolStates decides each tool from that
    // count and the size of the selection.
    for (int row : rows) csvFiles += IsCsvFile(pc_->Model().Entry(row)) ? 1 : 0;
    const SArchiveToolStates states = ArchiveToolStates(rows.size(), csvFiles);
    commands_[kCheckSign]->setEnabled(states.checkSign);
    commands_[kRemoveSign]->setEnabled(states.removeSign);
    commands_[kMerge]->setEnabled(states.merge);
    commands_[kExtremes]->setEnabled(states.extremes);
    commands_[kRange]->setEnabled(states.range);
}

std::vector<std::string> CFileManagerCtrl::SelectedCsvFiles() const {
    std::vector<std::string> files;
    // Each path is the PC panel's folder followed by the entry's name; rows that are not CSV files
    // are skipped.
    for (int row : pc_->SelectedRows())
        if (const SPanelEntry& entry = pc_->Model().Entry(row); IsCsvFile(entry)) files.push_back(pc_->Folder() + entry.name);
    return files;
}

void CFileManagerCtrl::ShowPcSpace() {
    const std::optional<SVolumeSpace>& space = pc_->Space();
    // With no space known, the line keeps its last text.
    if (!space) return;
    pcSpace_->setText(ToQString(FreeSpaceLine(space->availableBytes, space->totalBytes, Tr("IDS_KBYTES_FROM"),
                                              Tr("IDS_KBYTES_FREE"))));
}

void CFileManagerCtrl::ShowCardSpace() {
    const SCardStatus& status = card_->Status();
    // The line keeps its place while hidden, so that the path lines stay side by side.
    if (status.cardState == 0) {
        // A cardState of 0 means no card; ReadCardStatus also sets it when the card cannot be
        // read.
        cardSpace_->clear();
        return;
    }
    cardSpace_->setText(ToQString(FreeSpaceLine(status.freeSpace, status.totalSize, Tr("IDS_KBYTES_FROM"),
                                                Tr("IDS_KBYTES_FREE"))));
}

void CFileManagerCtrl::CopyFromCard() {
    const std::vector<int> rows = card_->SelectedRows();
    // With nothing selected, no pause is requested and nothing runs.
    if (rows.empty()) return;
    // Pause kind 2 is for the copy; the matching resume is sent at the end, after the PC panel was
    // listed again.
    Q_EMIT SyncPauseRequested(2);
    SFileFolderList source;
    // The copy goes into the PC panel's current folder, and each card entry gets its full card
    // path.
    source.localFolder = pc_->Folder();
    source.cardFolder = CardFolderQuery(card_->Folder());
    for (int row : rows) {
        const SPanelEntry& entry = card_->Model().Entry(row);
        source.entries.push_back({entry.kind, JoinCardPath(source.cardFolder, entry.name), entry.card, entry.size});
    }
    CModBusHelper& session = *GetModBusHelper();
    // The device address is narrowed to 8 bits for the card file access.
    CDeviceCardFiles cardFiles(session, static_cast<std::uint8_t>(GetConfiguration()->device_address));
    // The questions object and cardFiles both stay alive through the modal run, during which the
    // copy asks its questions through this object.
    CFileManagerQuestions questions(window());
    CCopyFilesDialog dialog(std::make_unique<CCopyFilesFoldersOperation>(cardFiles, std::move(source), &session),
                            window());
    dialog.SetQuestions(&questions);
    // The outcome is not checked: the PC panel is listed again in any case, so whatever was copied
    // before a cancel shows too.
    dialog.RunModal(true);
    pc_->Open(pc_->Folder());
    Q_EMIT SyncResumeRequested();
}

void CFileManagerCtrl::DeleteSelection() {
    // Acts on the panel that last took the focus; on the card, only while that panel is enabled.
    if (focusPanel_ == pc_) DeleteOnPc();
    if (focusPanel_ == card_ && card_->isEnabled()) DeleteOnCard();
}

void CFileManagerCtrl::DeleteOnPc() {
    const std::vector<int> rows = pc_->SelectedRows();
    // With nothing selected or the confirmation declined, nothing is deleted.
    if (rows.empty() || !AskYesNo(window(), Text("IDS_MAINFORM_CAPTION"), Text("IDS_CONFIRM_DELETE"))) return;
    std::vector<CFileFolderInfo> entries;
    for (int row : rows) {
        const SPanelEntry& entry = pc_->Model().Entry(row);
        entries.push_back({entry.kind, pc_->Folder() + entry.name, {}, entry.size});
    }
    CLongRunDlg dialog(std::make_unique<CDeleteFilesFoldersOperation>(std::move(entries)), window());
    dialog.RunModal(false);
    // The failures of this run replace any earlier count, and a count of 0 hides the status line.
    deletionFailures_ = static_cast<CDeleteFilesFoldersOperation&>(dialog.Operation()).FailedCount();
    ShowDeletionFailures();
    pc_->Open(pc_->Folder());
}

void CFileManagerCtrl::DeleteOnCard() {
    const std::vector<int> rows = card_->SelectedRows();
    if (rows.empty() || !AskYesNo(window(), Text("IDS_MAINFORM_CAPTION"), Text("IDS_CONFIRM_DELETE"))) return;
    // Pause kind 0 is for card deletion; it is resumed after the card panel was listed again.
    Q_EMIT SyncPauseRequested(0);
    const std::string folder = CardFolderQuery(card_->Folder());
    std::vector<CFileFolderInfo> entries;
    for (int row : rows) {
        const SPanelEntry& entry = card_->Model().Entry(row);
        entries.push_back({entry.kind, JoinCardPath(folder, entry.name), entry.card, entry.size});
    }
    CLongRunDlg dialog(std::make_unique<CDeleteFilesFoldersDeviceOperation>(
                           *GetModBusHelper(), static_cast<std::uint8_t>(GetConfiguration()->device_address),
                           std::move(entries)),
                       window());
    dialog.RunModal(true);
    // After a card deletion, the card panel goes back to the card's root folder, not the folder it
    // showed before.
    card_->Open("\\");
    Q_EMIT SyncResumeRequested();
}

void CFileManagerCtrl::ShowDeletionFailures() {
    status_->setVisible(deletionFailures_ != 0);
    // The count is formatted into the localized text; with no failures, the text is cleared as
    // well.
    status_->setText(deletionFailures_ ? ToQString(FormatText(Tr("IDS_DELETE_FAILED_COUNT"), deletionFailures_))
                                       : QString());
}

void CFileManagerCtrl::CreateFolder() {
    CCreateFolderDlg dialog(window());
    // A cancel, or an OK without an accepted name, creates nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.Name().isEmpty()) return;
    const std::string path = pc_->Folder() + ToUtf8(dialog.Name().trimmed());
    std::error_code error;
    // symlink_status makes even a link that points nowhere count as existing; when the status
    // cannot be read, exists is false and creation is tried.
    if (std::filesystem::exists(std::filesystem::symlink_status(path, error))) {
        QMessageBox::critical(window(), Text("IDS_MAINFORM_CAPTION"), Text("IDS_FOLDER_EXISTS"));
        // The panel is listed again so that the existing entry shows.
        pc_->Open(pc_->Folder());
        return;
    }
    if (!CreateFolderPath(path)) {
        QMessageBox::critical(window(), Text("IDS_MAINFORM_CAPTION"), Text("IDS_CREATE_FOLDER_FAILED"));
        // On failure the panel is left as it was.
        return;
    }
    pc_->Open(pc_->Folder());
}

QString CFileManagerCtrl::PcSpaceLine() const { return pcSpace_->text(); }
QString CFileManagerCtrl::CardSpaceLine() const { return cardSpace_->text(); }
// Goes by the card status, not by the line's text, since the line is cleared rather than hidden.
bool CFileManagerCtrl::CardSpaceShown() const { return card_->Status().cardState != 0; }
QString CFileManagerCtrl::PcPathLine() const { return pcPath_->text(); }
QString CFileManagerCtrl::CardPathLine() const { return cardPath_->text(); }
QString CFileManagerCtrl::StatusLine() const { return status_->text(); }

}  // namespace trv::ui
