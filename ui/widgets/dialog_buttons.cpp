#include "ui/widgets/dialog_buttons.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

#include "ui/shell/texts.h"

namespace trv::ui {

QDialogButtonBox* OkCancelButtons(QDialog& dialog) {
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(Text("IDS_OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(Text("IDS_CANCEL"), QDialogButtonBox::RejectRole);
    // accept() is virtual: a dialog that checks its fields first keeps doing so.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return buttons;
}

}  // namespace trv::ui
