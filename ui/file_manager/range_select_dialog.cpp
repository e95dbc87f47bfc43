/*
 * Builds two limit groups whose fields accept only numeric text. On OK it reads all four fields
 * into RangeLimits and checks them. It either closes the window or points at the faulty group with
 * a tip and stays open.
 */
#include "ui/file_manager/range_select_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "archive/range_limits_entry.h"
#include "ui/shell/texts.h"
#include "ui/widgets/dialog_buttons.h"
#include "ui/widgets/field_tip.h"

namespace trv::ui {
namespace {

// A sign, digits and one separator ("." or ","): what the field's reading takes.
const QRegularExpression kNumberPattern(QStringLiteral("[+-]?[0-9]*([.,][0-9]*)?"));

// Each field gets its own validator, owned by that field; the upper limit is always the first row
// of the group.
QGroupBox* Group(const char* titleKey, QLineEdit* upper, QLineEdit* lower, QWidget* parent) {
    auto* group = new QGroupBox(Text(titleKey), parent);
    auto* form = new QFormLayout(group);
    for (QLineEdit* field : {upper, lower}) field->setValidator(new QRegularExpressionValidator(kNumberPattern, field));
    form->addRow(Text("IDS_HIGH_LIMIT"), upper);
    form->addRow(Text("IDS_LOW_LIMIT"), lower);
    return group;
}

double FieldValue(const QLineEdit& field) { return RangeFieldValue(ToUtf8(field.text())); }

}  // namespace

CRangeSelectDlg::CRangeSelectDlg(QWidget* parent)
    : QDialog(parent),
      warningUpper_(new QLineEdit(this)),
      warningLower_(new QLineEdit(this)),
      failureUpper_(new QLineEdit(this)),
      failureLower_(new QLineEdit(this)) {
    setWindowTitle(Text("IDS_SELECT_RANGE"));
    auto* groups = new QHBoxLayout;
    groups->addWidget(Group("IDS_WARNING", warningUpper_, warningLower_, this));
    groups->addWidget(Group("IDS_FAILURE", failureUpper_, failureLower_, this));

    QDialogButtonBox* buttons = OkCancelButtons(*this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addWidget(buttons);
}

// Brace initialization is positional, so the order warning upper, warning lower, failure upper,
// failure lower must match the members of RangeLimits.
RangeLimits CRangeSelectDlg::Limits() const {
    return RangeLimits{FieldValue(*warningUpper_), FieldValue(*warningLower_), FieldValue(*failureUpper_),
                       FieldValue(*failureLower_)};
}

void CRangeSelectDlg::accept() {
    // All four limits are checked again on every OK; only a None verdict closes the window.
    switch (CheckRangeLimits(Limits())) {
        case RangeLimitsFault::None:
            // Cleared so that Refused() reports no field after an accepted OK.
            refused_ = nullptr;
            QDialog::accept();
            return;
        case RangeLimitsFault::Warning: refused_ = warningUpper_; break;
        case RangeLimitsFault::Failure: refused_ = failureUpper_; break;
    }
    // For either fault the focus and the tip go to the upper field of the group that failed,
    // whichever of its two fields is wrong.
    refused_->setFocus();
    ShowFieldTip(*refused_, Text("IDS_FORMAT_ERROR_TITLE"), Text("IDS_RANGE_MIN_MAX_ERROR"));
}

}  // namespace trv::ui
