#pragma once
// CCopyProgressView: what a card copy shows while it runs — a status text, a bar for the file
// being copied and a bar for the whole run — from one progress snapshot at a time. The copy
// progress window and the window of a synchronization run both show it.
//
// Until the copy knows its total (the progress total is 0 while the card is scanned) the file bar
// steps as a busy bar under "collecting information"; then the run bar appears, and the status
// names the file. Byte counts are shifted into the bars' range (progress_scale.h).

#include <QWidget>

#include "operations/operation_progress.h"

class QLabel;
class QProgressBar;

namespace trv::ui {

class CCopyProgressView : public QWidget {
    Q_OBJECT
public:
    explicit CCopyProgressView(QWidget* parent);

    void Show(const SOperationProgress& progress);

    QString StatusText() const;
    const QProgressBar& FileBar() const { return *fileBar_; }
    const QProgressBar& RunBar() const { return *runBar_; }

private:
    QLabel* status_;
    QProgressBar* fileBar_;
    QProgressBar* runBar_;
};

}  // namespace trv::ui
