/*
 * Lists card folders and reads the card status, each through RunRequest, which runs a single
 * device request in a busy window and returns the finished request. Open wraps its listing in a
 * pause request (kind 1) and a resume. It fills the model only from a listing that has entries,
 * then selects a row and sorts. ReadCardStatus updates status_ according to how the request ended
 * and signals the page, which redraws its space line.
 */
#include "ui/file_manager/card_panel.h"

#include <memory>

#include "link/modbus_helper.h"
#include "operations/device_operation.h"
#include "protocol/card_path.h"
#include "settings/configuration.h"
#include "ui/widgets/long_run_dialog.h"

namespace trv::ui {
namespace {

// Runs one device request in a busy window; the request after the run, or nothing when the
// window was cancelled.
std::optional<SDeviceRequest> RunRequest(SDeviceRequest request, bool pausePolling, QWidget* parent) {
    CLongRunDlg dialog(std::make_unique<CDeviceOperation>(*GetModBusHelper(), std::move(request)), parent);
    // A false RunModal means the window was cancelled, and the request is then dropped.
    if (!dialog.RunModal(pausePolling)) return std::nullopt;
    // The dialog still owns the operation, so the finished request, with its result, is moved out
    // of it; the cast holds because the operation made above is a CDeviceOperation.
    return std::move(static_cast<CDeviceOperation&>(dialog.Operation()).Request());
}

}  // namespace

CDeviceFilesListCtrl::CDeviceFilesListCtrl(QWidget* parent) : CFilePanelCtrl(parent) {
    setObjectName(QStringLiteral("cardPanel"));
}

void CDeviceFilesListCtrl::Open(const std::string& path) {
    Q_EMIT SyncPauseRequested(1);
    const SFolderToOpen target = FolderToOpen(path, kCardSeparator);
    const std::optional<SDeviceRequest> listing =
        RunRequest(MakeDeviceRequest<EDeviceRequestType::GetDirectoryListing>(GetConfiguration()->device_address,
                                                                              target.folder + "*.*"),
                   true, window());
    const std::vector<SFileInfo>* entries =
        listing && !listing->failed ? ResultOf<EDeviceRequestType::GetDirectoryListing>(*listing) : nullptr;
    // A failed request also yields no entries, so a failure, a cancel and an empty listing all
    // keep folder_ and the rows unchanged.
    if (entries && !entries->empty()) {
        folder_ = target.folder;
        std::vector<SPanelEntry> rows;
        rows.reserve(entries->size());
        for (const SFileInfo& entry : *entries) rows.push_back(CardPanelEntry(entry));
        Model().SetRows(std::move(rows));
        Q_EMIT FolderChanged();
        // With no folder left, the last row is selected; after going up, the row of the folder
        // just left is selected.
        SelectRow(target.folderLeft.empty() ? Model().rowCount() - 1 : Model().RowOfName(target.folderLeft));
    }
    // The resume is sent on every path, so the pause of kind 1 above is always matched.
    Q_EMIT SyncResumeRequested();
    SortRows();
}

void CDeviceFilesListCtrl::Reset() {
    folder_.clear();
    Model().Clear();
    Q_EMIT FolderChanged();
}

void CDeviceFilesListCtrl::ReadCardStatus() {
    const std::optional<SDeviceRequest> read =
        RunRequest(MakeDeviceRequest<EDeviceRequestType::GetCardStatus>(GetConfiguration()->device_address), false,
                   window());
    if (!read) return;
    // A status is taken only from a request that did not fail. A card whose status cannot be read
    // gets state 0, which ShowCardSpace treats as no card.
    if (const SCardStatus* status = ResultOf<EDeviceRequestType::GetCardStatus>(*read); status && !read->failed)
        status_ = *status;
    else if (read->busError == BusError::CardStatusReadError)
        status_.cardState = 0;
    // Signalled on every outcome except a cancel, even when status_ stayed as it was.
    Q_EMIT CardStatusChanged();
}

void CDeviceFilesListCtrl::OpenFolderRow(int row) { Open(CardFolderQuery(folder_) + Model().Entry(row).name); }

}  // namespace trv::ui
