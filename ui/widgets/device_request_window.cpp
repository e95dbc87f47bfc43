/*
 * Runs a device request in a busy progress window and reports its failure. The failure goes into a
 * message box at once or, while a CDeviceFailureReport exists, into that report. The report
 * registers itself in a file-wide pointer when it is made. When it is destroyed it shows its
 * distinct reasons, one per line, followed by the hint text.
 */
#include "ui/widgets/device_request_window.h"

#include <QMessageBox>
#include <memory>

#include "operations/device_operation.h"
#include "device_image/device_failure.h"
#include "ui/shell/texts.h"
#include "ui/widgets/long_run_dialog.h"

namespace trv::ui {

namespace {

// The report of the whole-device command that runs, if one does.
CDeviceFailureReport* openReport = nullptr;

}  // namespace

void ShowDeviceFailure(QWidget* parent, BusError bus, ModemError modem) {
    const QString reason = ToQString(FailureText({bus, modem}));
    if (openReport != nullptr) {
        // Duplicates are dropped, so the same reason coming from many pages is shown once.
        if (!openReport->reasons_.contains(reason)) openReport->reasons_ << reason;
        return;
    }
    QMessageBox::warning(parent, Text("IDS_MAINFORM_CAPTION"), reason);
}

CDeviceFailureReport::CDeviceFailureReport(QWidget* parent, const char* hintKey) : parent_(parent), hintKey_(hintKey) {
    openReport = this;
}

CDeviceFailureReport::~CDeviceFailureReport() {
    openReport = nullptr;
    if (!reasons_.isEmpty())
        QMessageBox::warning(parent_, Text("IDS_MAINFORM_CAPTION"), reasons_.join('\n') + "\n\n" + Text(hintKey_));
}

std::optional<SDeviceRequest> RunDeviceRequest(SDeviceRequest request, QWidget* parent) {
    CLongRunDlg dialog(std::make_unique<CDeviceOperation>(*GetModBusHelper(), std::move(request)), parent);
    if (!dialog.RunModal(true)) return std::nullopt;
    // The dialog owns the operation, which was built as a CDeviceOperation just above; the
    // finished request is read back from it.
    SDeviceRequest& done = static_cast<CDeviceOperation&>(dialog.Operation()).Request();
    if (done.failed) {
        ShowDeviceFailure(parent, done.busError, done.modemError);
        return std::nullopt;
    }
    return std::move(done);
}

}  // namespace trv::ui
