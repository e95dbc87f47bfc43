#pragma once
// CListPaneCtrl: the file manager's PC panel, one local folder at a time, and the space of the
// file system that holds it.

#include <optional>
#include <string>

#include "operations/local_folder.h"
#include "ui/file_manager/file_panel.h"

namespace trv::ui {

class CListPaneCtrl : public CFilePanelCtrl {
    Q_OBJECT
public:
    explicit CListPaneCtrl(QWidget* parent = nullptr);

    // Opens a folder (a path ending in ".." goes up and selects the folder it left; otherwise the
    // first row listed is selected). A folder this user may not read leads to its parent; one
    // that cannot be listed for another reason leaves the panel empty and tells nothing.
    void Open(const std::string& path);
    // The current folder, ending in "/".
    const std::string& Folder() const { return folder_; }
    // The space of the file system of the current folder; nullopt when it could not be asked.
    const std::optional<SVolumeSpace>& Space() const { return space_; }

Q_SIGNALS:
    void FolderChanged();
    void DriveNumbersChanged();

protected:
    void OpenFolderRow(int row) override;

private:
    std::string folder_;
    std::optional<SVolumeSpace> space_;
};

}  // namespace trv::ui
