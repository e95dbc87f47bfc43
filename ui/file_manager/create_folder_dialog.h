#pragma once
// CCreateFolderDlg: asks for the name of a new folder. OK takes only a name of ASCII letters,
// digits and underscores (IsAcceptedFolderName); any other text is refused with a message and the
// window stays open with the text as it was.

#include <QDialog>

class QLineEdit;

namespace trv::ui {

class CCreateFolderDlg : public QDialog {
    Q_OBJECT
public:
    explicit CCreateFolderDlg(QWidget* parent);

    // The accepted name; empty until OK succeeded.
    const QString& Name() const { return name_; }
    QLineEdit* Field() const { return field_; }

    void accept() override;

private:
    QLineEdit* field_;
    QString name_;
};

}  // namespace trv::ui
