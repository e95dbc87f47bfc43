#pragma once
// CCopyFilesDialog: the progress window of a card copy: the copy's progress view (status, file
// bar, run bar), refreshed every 100 ms from the runner's progress snapshot.

#include "ui/widgets/copy_progress_view.h"
#include "ui/widgets/long_run_dialog.h"

namespace trv::ui {

class CCopyFilesDialog : public CLongRunDlgBase {
    Q_OBJECT
public:
    static constexpr int kTickMs = 100;

    CCopyFilesDialog(std::unique_ptr<CLongRunOperation> operation, QWidget* parent);

    QString StatusText() const { return view_->StatusText(); }
    const QProgressBar& FileBar() const { return view_->FileBar(); }
    const QProgressBar& RunBar() const { return view_->RunBar(); }

private:
    void Tick();

    CCopyProgressView* view_;
    QTimer* timer_;
};

}  // namespace trv::ui
