#pragma once
// CProcessChannelsDlg: the progress window of reading or writing archive channels. Titled by the
// direction; its label names the channel the operation is busy with ("Reading channel 12") and its
// bar counts the channels finished out of those listed, refreshed every 100 ms from the runner's
// progress snapshot.

#include "ui/widgets/long_run_dialog.h"

namespace trv {
class CProcessArciveChannelsOperation;
}

namespace trv::ui {

class CProcessChannelsDlg : public CLongRunDlgBase {
    Q_OBJECT
public:
    static constexpr int kTickMs = 100;

    CProcessChannelsDlg(std::unique_ptr<CProcessArciveChannelsOperation> operation, QWidget* parent);

    CProcessArciveChannelsOperation& Channels() const;
    QString ItemText() const;
    int BarValue() const;

private:
    void Tick();

    QLabel* item_;
    QProgressBar* bar_;
    QTimer* timer_;
};

}  // namespace trv::ui
