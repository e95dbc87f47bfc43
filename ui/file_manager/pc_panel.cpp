/*
 * Lists one local folder into the shared panel model and handles ".." paths. It steps up to the
 * parent folder when reading is refused, and it announces the folder and the volume space after
 * each successful listing.
 */
#include "ui/file_manager/pc_panel.h"

#include <cerrno>

namespace trv::ui {

CListPaneCtrl::CListPaneCtrl(QWidget* parent) : CFilePanelCtrl(parent) { setObjectName(QStringLiteral("pcPanel")); }

void CListPaneCtrl::Open(const std::string& path) {
    const SFolderToOpen target = FolderToOpen(path, '/');
    folder_ = target.folder;
    Model().Clear();
    int error = 0;
    std::optional<std::vector<SPanelEntry>> rows = ListLocalFolder(folder_, error);
    if (!rows) {
        // A permission error retries one level up, and this repeats until a folder can be read;
        // "/" ends the recursion.
        if ((error == EACCES || error == EPERM) && folder_ != "/") Open(folder_ + "..");
        return;
    }
    Model().SetRows(std::move(*rows));
    SelectRow(target.folderLeft.empty() ? 0 : Model().RowOfName(target.folderLeft));
    SortRows();
    Q_EMIT FolderChanged();
    space_ = VolumeSpaceOf(folder_);
    Q_EMIT DriveNumbersChanged();
}

void CListPaneCtrl::OpenFolderRow(int row) { Open(folder_ + Model().Entry(row).name); }

}  // namespace trv::ui
