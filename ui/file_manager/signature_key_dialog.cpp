/*
 * Takes a signature key, either typed into a line field or loaded from a .key file picked in a
 * file dialog. Loading writes the key's text form into the field, so Key() reads the key from the
 * field in both cases.
 */
#include "ui/file_manager/signature_key_dialog.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/shell/texts.h"
#include "ui/widgets/dialog_buttons.h"

namespace trv::ui {
namespace {

// 32 hexadecimal digits, or a text whose first 8 characters make the key.
constexpr int kKeyTextLength = 32;

}  // namespace

CDigitalSignatureCheckInputDlg::CDigitalSignatureCheckInputDlg(QWidget* parent)
    : QDialog(parent), field_(new QLineEdit(this)) {
    setWindowTitle(Text("IDS_CHECK_DIGITAL_SIGNATURE"));
    // The field cuts off input beyond 32 characters.
    field_->setMaxLength(kKeyTextLength);
    // Wide enough for the 32 digits a key file gives.
    field_->setMinimumWidth(field_->fontMetrics().horizontalAdvance(QString(kKeyTextLength + 4, QLatin1Char('W'))));
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    // Not auto-default, so pressing Enter while this button has focus triggers the dialog's
    // default button instead of opening the picker.
    browse->setAutoDefault(false);
    browse->setMaximumWidth(browse->fontMetrics().horizontalAdvance(QStringLiteral("......")) + 16);
    connect(browse, &QPushButton::clicked, this, &CDigitalSignatureCheckInputDlg::Browse);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(Text("IDS_CYPHER_KEY"), this));
    row->addWidget(field_, 1);
    row->addWidget(browse);

    QDialogButtonBox* buttons = OkCancelButtons(*this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
}

std::optional<SignatureKey> CDigitalSignatureCheckInputDlg::Key() const {
    // The field is parsed on each call; the result is empty when SignatureKeyFromText rejects the
    // text.
    return SignatureKeyFromText(ToUtf8(field_->text()));
}

void CDigitalSignatureCheckInputDlg::LoadKeyFile(const QString& path) {
    const std::optional<SignatureKey> key = ReadSignatureKeyFile(ToUtf8(path));
    if (!key) {
        // A file that cannot be read as a key leaves the field as it was.
        QMessageBox::critical(this, windowTitle(), Text("IDS_FILE_OPEN_ERROR"));
        return;
    }
    field_->setText(ToQString(SignatureKeyToText(*key)));
}

void CDigitalSignatureCheckInputDlg::Browse() {
    QFileDialog dialog(this);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Key files (*.key)"));
    dialog.setDefaultSuffix(QStringLiteral("key"));
    // A cancelled picker, or one that returns no file, changes nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    LoadKeyFile(dialog.selectedFiles().first());
}

}  // namespace trv::ui
