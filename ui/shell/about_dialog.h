#pragma once
// The About window: application name, version, maker's notice and icon, and an OK button.

#include <QDialog>

namespace trv::ui {

class CAboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDialog(QWidget* parent = nullptr);
};

}  // namespace trv::ui
