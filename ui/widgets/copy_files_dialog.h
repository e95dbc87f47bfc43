#pragma once
// CCopyFilesDialog: the progress window of a card copy. A status text, a bar for the file being
// copied and a bar for the whole run, refreshed every 100 ms from the runner's progress snapshot.
//
// Until the copy knows its total (the progress total is 0 while the card is scanned) the file bar
// steps as a busy bar under "collecting information"; then the run bar appears, and the status
// names the file. Byte counts are shifted into the bars' range (progress_scale.h).

#include "ui/widgets/long_run_dialog.h"

class QLabel;

namespace trv::ui {

class CCopyFilesDialog : public CLongRunDlgBase {
    Q_OBJECT
public:
    static constexpr int kTickMs = 100;

    CCopyFilesDialog(std::unique_ptr<CLongRunOperation> operation, QWidget* parent);

    QString StatusText() const;
    const QProgressBar& FileBar() const { return *fileBar_; }
    const QProgressBar& RunBar() const { return *runBar_; }

private:
    void Tick();

    QLabel* status_;
    QProgressBar* fileBar_;
    QProgressBar* runBar_;
    QTimer* timer_;
};

}  // namespace trv::ui
