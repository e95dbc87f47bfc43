/*
 * Builds the warning dialog shown before an adjustment. It shows a centred, bold, underlined serif
 * heading in kHeadingColour, the wrapped warning text, a confirmation box and the buttons from
 * OkCancelButtons. OK starts disabled and then follows the box, so the dialog can only be accepted
 * while the box is ticked.
 */
#include "ui/configurator/adjust_warning_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/shell/texts.h"
#include "ui/widgets/dialog_buttons.h"

namespace trv::ui {
namespace {
constexpr int kHeadingPoints = 18;
}  // namespace

CAdjustWarningDlg::CAdjustWarningDlg(QWidget* parent) : QDialog(parent), confirm_(new QCheckBox(this)) {
    setObjectName(QStringLiteral("adjustWarning"));
    setWindowTitle(Text("IDS_WARNING_TITLE"));
    auto* heading = new QLabel(Text("IDS_WARNING_TITLE") + QLatin1Char('!'), this);
    heading->setAlignment(Qt::AlignCenter);
    // Points scale with the screen's density by themselves.
    QFont font(QStringLiteral("Serif"), kHeadingPoints, QFont::Bold);
    font.setStyleHint(QFont::Serif);
    font.setUnderline(true);
    heading->setFont(font);
    QPalette palette = heading->palette();
    palette.setColor(QPalette::WindowText, kHeadingColour);
    heading->setPalette(palette);
    // The text carries Windows line ends.
    auto* warning = new QLabel(Text("IDS_ADJUST_WARNING_TEXT").replace(QStringLiteral("\r\n"), QStringLiteral("\n")), this);
    warning->setAlignment(Qt::AlignCenter);
    warning->setWordWrap(true);
    confirm_->setObjectName(QStringLiteral("confirmAdjustment"));
    confirm_->setText(Text("IDS_ADJUST_CONFIRM_TEXT"));
    QDialogButtonBox* buttons = OkCancelButtons(*this);
    for (QAbstractButton* button : buttons->buttons())
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) ok_ = static_cast<QPushButton*>(button);
    ok_->setEnabled(false);
    // Wiring toggled straight to setEnabled keeps OK's state equal to the box's: ticking enables
    // it and unticking disables it again.
    connect(confirm_, &QCheckBox::toggled, ok_, &QPushButton::setEnabled);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(warning);
    layout->addWidget(confirm_, 0, Qt::AlignHCenter);
    layout->addWidget(buttons);
    // About sixty average characters wide, so the wrapped warning keeps a readable width. For
    // example, a 7-pixel average width gives a 420-pixel minimum.
    setMinimumWidth(warning->fontMetrics().averageCharWidth() * 60);
}

// Checks the box as well as the result, so acceptance alone does not count as confirmation.
bool CAdjustWarningDlg::Confirmed() const { return result() == QDialog::Accepted && confirm_->isChecked(); }

}  // namespace trv::ui
