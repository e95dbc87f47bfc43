#pragma once
// CDigitalSignatureCheckInputDlg: the key to check signatures with, typed (32 hexadecimal digits
// or a text of at most 31 characters) or read from a key file with "...".

#include <QDialog>
#include <optional>

#include "archive/signature_key.h"

class QLineEdit;

namespace trv::ui {

class CDigitalSignatureCheckInputDlg : public QDialog {
    Q_OBJECT
public:
    explicit CDigitalSignatureCheckInputDlg(QWidget* parent);

    // The key of the field; none when it is empty or no key text.
    std::optional<SignatureKey> Key() const;
    QLineEdit& Field() const { return *field_; }

    // Puts the key of a key file into the field as 32 capital hexadecimal digits; a file that
    // cannot be read is told in a message box and leaves the field as it was.
    void LoadKeyFile(const QString& path);

private:
    void Browse();

    QLineEdit* field_;
};

}  // namespace trv::ui
