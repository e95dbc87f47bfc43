#pragma once
// CAdjustWarningDlg: the confirmation before the adjustment of the current inputs changes the
// device's accuracy settings. A red heading, the warning, and a box the user must tick: OK is
// enabled only while it is ticked. Confirmed() tells whether the dialog ended with OK and the box
// ticked; Cancel and the close box do not confirm.

#include <QDialog>

class QCheckBox;
class QPushButton;

namespace trv::ui {

class CAdjustWarningDlg : public QDialog {
    Q_OBJECT
public:
    // The heading's colour.
    static constexpr QColor kHeadingColour{250, 0, 0};

    explicit CAdjustWarningDlg(QWidget* parent);

    bool Confirmed() const;
    QCheckBox& ConfirmBox() const { return *confirm_; }
    QPushButton& OkButton() const { return *ok_; }

private:
    QCheckBox* confirm_;
    QPushButton* ok_ = nullptr;
};

}  // namespace trv::ui
