#pragma once
// CRangeSelectDlg: the warning and the failure range of the range selection, each an upper and a
// lower limit. OK reads the fields (archive/range_limits_entry.h); a group whose upper limit is
// below its lower one gets an error tip at its upper field and the window stays open.

#include <QDialog>

#include "archive/range_selection.h"

class QLineEdit;

namespace trv::ui {

class CRangeSelectDlg : public QDialog {
    Q_OBJECT
public:
    explicit CRangeSelectDlg(QWidget* parent);

    // The limits as the fields read now.
    RangeLimits Limits() const;

    QLineEdit& WarningUpper() const { return *warningUpper_; }
    QLineEdit& WarningLower() const { return *warningLower_; }
    QLineEdit& FailureUpper() const { return *failureUpper_; }
    QLineEdit& FailureLower() const { return *failureLower_; }
    // The field the last refused OK pointed at; null when none was refused.
    QLineEdit* Refused() const { return refused_; }

    void accept() override;

private:
    QLineEdit* warningUpper_;
    QLineEdit* warningLower_;
    QLineEdit* failureUpper_;
    QLineEdit* failureLower_;
    QLineEdit* refused_ = nullptr;
};

}  // namespace trv::ui
