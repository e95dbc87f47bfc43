/*
 * A modal window that dials a modem on the worker thread and reports the outcome. The dial runs as
 * a CDeviceTaskOperation whose task stores success in an atomic flag shared with the window.
 * OnRunEnded reads that flag: when connected it closes the window as the base does, and otherwise
 * it turns the window into an error message with an OK button.
 */
#include "ui/widgets/modem_connect_dialog.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <chrono>

#include "link/modem_connect.h"
#include "operations/device_task_operation.h"
#include "settings/localization.h"
#include "settings/text_format.h"
#include "ui/shell/texts.h"

namespace trv::ui {
namespace {

constexpr std::chrono::milliseconds kQuietBeforeDial{1000};

QString Message(std::string_view key, const std::string& number) {
    return ToQString(FormatText("%s\n%s: %s", Tr(key), Tr("IDS_PHONE_NUMBER"), number));
}

std::unique_ptr<CLongRunOperation> DialOperation(CModBusHelper& session, const std::string& number,
                                                 std::shared_ptr<std::atomic<bool>> connected) {
    // The session is captured by reference and must outlive the run, while the number and the
    // shared flag are copied into the task.
    return std::make_unique<CDeviceTaskOperation>(session, [&session, number, connected](const CEvent& stop) {
        // The task waits a quiet second first, and a stop during that wait ends it without
        // dialling.
        if (stop.Wait(kQuietBeforeDial)) return;
        connected->store(RunModemConnect(session, number, &stop, nullptr));
    });
}

}  // namespace

CModemConnectDlg::CModemConnectDlg(CModBusHelper& session, const std::string& phoneNumber, QWidget* parent)
    : CModemConnectDlg(session, phoneNumber, std::make_shared<std::atomic<bool>>(false), parent) {}

CModemConnectDlg::CModemConnectDlg(CModBusHelper& session, const std::string& phoneNumber,
                                   std::shared_ptr<std::atomic<bool>> connected, QWidget* parent)
    : CLongRunDlgBase(DialOperation(session, phoneNumber, connected), parent),
      phoneNumber_(phoneNumber),
      connected_(std::move(connected)),
      message_(new QLabel(Message("IDS_MODEM_CONNECTING", phoneNumber), this)),
      bar_(new QProgressBar(this)) {
    bar_->setRange(0, 0);  // moves without an end
    bar_->setTextVisible(false);
    Content()->addWidget(message_);
    Content()->addWidget(bar_);
}

QString CModemConnectDlg::MessageText() const { return message_->text(); }

void CModemConnectDlg::OnRunEnded(bool completed) {
    if (connected_->load()) {
        CLongRunDlgBase::OnRunEnded(completed);
        return;
    }
    message_->setText(Message("IDS_MODEM_CONNECTION_ERROR", phoneNumber_));
    bar_->setVisible(false);
    // The window stays open; the relabelled button goes through reject, which closes the window at
    // once because the run has ended.
    CancelButton()->setText(Text("IDS_OK"));
}

}  // namespace trv::ui
