#include "ui/file_manager/create_folder_dialog.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "operations/file_panel_rules.h"
#include "ui/shell/texts.h"

namespace trv::ui {

CCreateFolderDlg::CCreateFolderDlg(QWidget* parent) : QDialog(parent), field_(new QLineEdit(this)) {
    setObjectName(QStringLiteral("createFolder"));
    setWindowTitle(Text("IDS_CREATE_FOLDER_DLG_CAPTION"));
    setModal(true);
    field_->setMinimumWidth(300);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(Text("IDS_OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(Text("IDS_CANCEL"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CCreateFolderDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CCreateFolderDlg::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(field_);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CCreateFolderDlg::accept() {
    if (!IsAcceptedFolderName(ToUtf8(field_->text()))) {
        QMessageBox::warning(this, Text("IDS_MAINFORM_CAPTION"), Text("IDS_INCORRECT_FOLDER_NAME"));
        return;
    }
    name_ = field_->text();
    QDialog::accept();
}

}  // namespace trv::ui
