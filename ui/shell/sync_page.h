#pragma once
// CSynchronizationDlg: the settings of the memory-card synchronization (on start, in the
// background, periodic with its period, the folder, which files, the passes within a run), shown
// from the configuration
// and stored back into it by its Apply button. The scheduler reads them on its next tick.

#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimer;
class QToolButton;

namespace trv::ui {

class CPeriodSpinBox;

class CSynchronizationDlg : public QWidget {
    Q_OBJECT
public:
    explicit CSynchronizationDlg(QWidget* parent = nullptr);

    // Shows the configuration's settings.
    void Load();
    // Stores the fields into the configuration (the Apply button).
    void Store();
    // After a folder that could not be made: periodic runs off, stored, so the error does not
    // repeat every period.
    void SwitchPeriodicOff();
    void ApplyTexts();

    // The period field's text normalised (commas, limits, tenths or whole hours).
    void NormalizePeriod();

private:
    void UpdateEnabled();
    void ChooseFolder();

    QGroupBox* settings_;
    QCheckBox* onStart_;
    QCheckBox* background_;
    QCheckBox* periodical_;
    CPeriodSpinBox* period_;
    QLabel* folderLabel_;
    QLineEdit* folder_;
    QToolButton* browse_;
    QLabel* passesLabel_;
    QSpinBox* passes_;
    QGroupBox* files_;
    QButtonGroup* filter_;
    QPushButton* apply_;
    QTimer* normalizer_;
};

}  // namespace trv::ui
