#pragma once
// CFileManagerCtrl: the file manager page. The PC panel on the left (one folder of the PC), the
// card panel on the right (one folder of the device's memory card), above them the commands, the
// drive bar (/, the home folder and the mounted disks a user reaches files on), the free-space
// and path lines of both sides, and below them one line on what a deletion left.
//
// Commands: Refresh (Ctrl+R), Copy from the card to the PC folder (F5), Delete in the panel that
// last had the focus (Delete, F8), Create folder in the PC folder (F7), and the archive tools on
// the CSV files selected in the PC panel. The shortcuts work while the page is shown and their
// command is enabled. Every card action asks a running synchronization to step aside first
// (SyncPauseRequested: 1 listing, 2 copy, 0 deletion) and lets it go on afterwards.

#include <QWidget>
#include <array>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QToolBar;

namespace trv::ui {

class CDeviceFilesListCtrl;
class CFilePanelCtrl;
class CListPaneCtrl;

class CFileManagerCtrl : public QWidget {
    Q_OBJECT
public:
    enum ECommand {
        kRefresh,
        kCopy,
        kDelete,
        kCreateFolder,
        kCheckSign,
        kRemoveSign,
        kMerge,
        kExtremes,
        kRange,
        kCommandCount
    };

    explicit CFileManagerCtrl(QWidget* parent = nullptr);

    // Lists the drives again, the PC folder, the card status and, while the card panel is
    // enabled, the card folder.
    void Refresh();
    void ApplyTexts();
    // Drops the rows of both panels (the window closes).
    void Close();
    // The card panel follows the card state the device reports: disabled while it has no card.
    void SetCardPanelEnabled(bool enabled);

    void CopyFromCard();
    void DeleteSelection();
    void CreateFolder();

    // The full paths of the CSV files selected in the PC panel, in list order (the archive tools'
    // input).
    std::vector<std::string> SelectedCsvFiles() const;

    CListPaneCtrl* PcPanel() const { return pc_; }
    CDeviceFilesListCtrl* CardPanel() const { return card_; }
    QAction* Command(ECommand command) const { return commands_[command]; }
    QToolBar* DriveBar() const { return driveBar_; }
    QString PcSpaceLine() const;
    QString CardSpaceLine() const;
    bool CardSpaceShown() const;
    QString PcPathLine() const;
    QString CardPathLine() const;
    QString StatusLine() const;

Q_SIGNALS:
    void SyncPauseRequested(int kind);
    void SyncResumeRequested();

private:
    struct SDrive {
        QString name;
        std::string root;
        QString image;
    };

    void BuildCommands();
    void BuildDriveBar();
    void OrderTabStops();
    void OnDriveClicked(int position);
    void OnPanelFocus(CFilePanelCtrl* panel);
    void ApplyToolRule();
    void ShowPcSpace();
    void ShowCardSpace();
    void DeleteOnPc();
    void DeleteOnCard();
    void ShowDeletionFailures();

    std::array<QAction*, kCommandCount> commands_{};
    QToolBar* commandBar_;
    QToolBar* driveBar_;
    std::vector<SDrive> drives_;
    QLabel* pcSpace_;
    QLabel* cardSpace_;
    QLabel* pcPath_;
    QLabel* cardPath_;
    QLabel* status_;
    CListPaneCtrl* pc_;
    CDeviceFilesListCtrl* card_;
    CFilePanelCtrl* focusPanel_ = nullptr;
    std::size_t deletionFailures_ = 0;
};

}  // namespace trv::ui
