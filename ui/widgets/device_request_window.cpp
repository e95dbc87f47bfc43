#include "ui/widgets/device_request_window.h"

#include <QMessageBox>
#include <memory>

#include "operations/device_operation.h"
#include "protocol/bus_report_text.h"
#include "ui/shell/texts.h"
#include "ui/widgets/long_run_dialog.h"

namespace trv::ui {

void ShowDeviceFailure(QWidget* parent, BusError bus, ModemError modem) {
    QMessageBox::warning(parent, Text("IDS_MAINFORM_CAPTION"), ToQString(BusReportText(bus, modem)));
}

std::optional<SDeviceRequest> RunDeviceRequest(SDeviceRequest request, QWidget* parent) {
    CLongRunDlg dialog(std::make_unique<CDeviceOperation>(*GetModBusHelper(), std::move(request)), parent);
    if (!dialog.RunModal(true)) return std::nullopt;
    SDeviceRequest& done = static_cast<CDeviceOperation&>(dialog.Operation()).Request();
    if (done.failed) {
        ShowDeviceFailure(parent, done.busError, done.modemError);
        return std::nullopt;
    }
    return std::move(done);
}

}  // namespace trv::ui
