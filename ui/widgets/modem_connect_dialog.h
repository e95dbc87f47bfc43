#pragma once
// CModemConnectDlg: dials the remote modem (link/modem_connect.h) after the second of quiet the
// modem wants, showing the number and a busy bar. When the dial fails the window says so, drops
// the bar and stays open until the user closes it; a connection closes it at once.

#include <atomic>
#include <memory>
#include <string>

#include "ui/widgets/long_run_dialog.h"

class QLabel;

namespace trv {
class CModBusHelper;
}

namespace trv::ui {

class CModemConnectDlg : public CLongRunDlgBase {
    Q_OBJECT
public:
    CModemConnectDlg(CModBusHelper& session, const std::string& phoneNumber, QWidget* parent);

    // After RunModal: whether the modem connected.
    bool Connected() const { return connected_->load(); }
    QString MessageText() const;

protected:
    void OnRunEnded(bool completed) override;

private:
    CModemConnectDlg(CModBusHelper& session, const std::string& phoneNumber,
                     std::shared_ptr<std::atomic<bool>> connected, QWidget* parent);

    std::string phoneNumber_;
    // Shared with the dial's work: the base joins the worker only after this part is gone.
    std::shared_ptr<std::atomic<bool>> connected_;
    QLabel* message_;
    QProgressBar* bar_;
};

}  // namespace trv::ui
