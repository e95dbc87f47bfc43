#pragma once
// CDeviceFilesListCtrl: the file manager's card panel, one folder of the device's memory card at
// a time, and the card's last known status. Listings and status reads run in a busy window on
// the configured device address; around a listing a running synchronization is asked to step
// aside (pause kind 1) and to go on afterwards.

#include <string>

#include "protocol/records/device_records.h"
#include "ui/file_manager/file_panel.h"

namespace trv::ui {

class CDeviceFilesListCtrl : public CFilePanelCtrl {
    Q_OBJECT
public:
    explicit CDeviceFilesListCtrl(QWidget* parent = nullptr);

    // Lists a card folder (a path ending in ".." goes up and selects the folder it left; else the
    // entry the device listed last is selected). A listing that failed, was cancelled or gave no
    // entries leaves the panel as it was.
    void Open(const std::string& path);
    // No folder and no rows: the state before the first listing.
    void Reset();
    // Reads the card status: a status read replaces the last one; a card whose status cannot be
    // read counts as none; other failures and a cancel keep the last one.
    void ReadCardStatus();

    // The current folder, beginning and ending with "\"; empty before the first listing.
    const std::string& Folder() const { return folder_; }
    const SCardStatus& Status() const { return status_; }

Q_SIGNALS:
    void FolderChanged();
    void CardStatusChanged();
    void SyncPauseRequested(int kind);
    void SyncResumeRequested();

protected:
    void OpenFolderRow(int row) override;

private:
    std::string folder_;
    SCardStatus status_;
};

}  // namespace trv::ui
