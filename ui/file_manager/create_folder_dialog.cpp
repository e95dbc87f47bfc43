/*
 * Shows one line edit with OK and Cancel, checks the text only when OK is pressed, and keeps it as
 * the name once it passes.
 */
#include "ui/file_manager/create_folder_dialog.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

#include "operations/file_panel_rules.h"
#include "ui/shell/texts.h"
#include "ui/widgets/dialog_buttons.h"

namespace trv::ui {

CCreateFolderDlg::CCreateFolderDlg(QWidget* parent) : QDialog(parent), field_(new QLineEdit(this)) {
    setObjectName(QStringLiteral("createFolder"));
    setWindowTitle(Text("IDS_CREATE_FOLDER_DLG_CAPTION"));
    setModal(true);
    field_->setMinimumWidth(300);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(field_);
    layout->addWidget(OkCancelButtons(*this));
    // The window takes the layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CCreateFolderDlg::accept() {
    // Returning without QDialog::accept keeps the window open and leaves name_ unchanged.
    if (!IsAcceptedFolderName(ToUtf8(field_->text()))) {
        QMessageBox::warning(this, Text("IDS_MAINFORM_CAPTION"), Text("IDS_INCORRECT_FOLDER_NAME"));
        return;
    }
    name_ = field_->text();
    QDialog::accept();
}

}  // namespace trv::ui
