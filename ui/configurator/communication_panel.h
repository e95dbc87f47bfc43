#pragma once
// CCSPanelRightCtrl: the panel at the right of the tab pages. It chooses how the PC reaches the
// device (a serial port directly, or a dial-up modem on it) and which port; holds the device's
// network parameters (speed, address, response delay), which are also what the PC talks with,
// and the modem's (phone number, delay, repeat count); applies them to the device session, writes
// and reads the network parameters and scans for the device's speed (in progress windows, the
// polling paused meanwhile); and shows the link statistics and the current connection.
//
// The rules (field checks, modified marks, texts, when a save writes) are the core's
// (operations/connection_fields.h); the panel shows them. Values live in the configuration.
//
// Notifications: WM_DEVICE_ADDRESS to the main window when a save changed the slave address;
// the session posts WM_CURRENT_DEVICE_TEXT to the main window after the settings were applied,
// which hands it back through OnCurrentDeviceText().

#include <map>
#include <utility>

#include "operations/connection_fields.h"
#include "platform/notify.h"
#include "ui/configurator/configurator_page.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace trv::ui {

class CCSPanelRightCtrl : public CConfiguratorPage {
    Q_OBJECT
public:
    static constexpr int kPanelWidth = 300;
    static constexpr int kStatisticsMs = 1000;

    // How a modem connection being opened dials: in the modem-connect window, or in the polling
    // queue's background (at start-up, before the window is shown).
    enum class EDial { None, Window, Background };

    CCSPanelRightCtrl(NotifyHandle mainWindow, QWidget* parent);

    // Fills every field from the configuration and marks the modified ones.
    void ShowConfiguration() override;
    // Stores the fields into the configuration (settings saving).
    void StoreConfiguration() override;
    // Start: the connection kind chosen becomes connection_type; over a modem the phone number and
    // repeat count shown are stored (and lose their mark).
    void TakeConnectionChoice();

    // Opens com_port in the session and applies the settings with the speed, dialling as asked.
    void OpenAndApply(EDial dial);

    // The buttons' commands (also run by Save all, Read all and Set defaults).
    // The network parameters are one block: modifiedOnly changes nothing.
    void Save(bool modifiedOnly = false) override;
    void Read() override;
    void Defaults() override;
    void Remark() override;
    void Scan();

    // Forwarded by the main window.
    void OnConnectionStarted();
    void OnConnectionStopped();
    void OnCurrentDeviceText();
    void ApplyTexts() override;
    // Shows the session's counters now (also every second).
    void RefreshStatistics();

Q_SIGNALS:
    // The connection must be stopped: the modem was chosen while connected, or a dial failed.
    void StopConnectionRequested();

private:
    void Build();
    QLineEdit* AddField(EConnectionField field, const char* objectName);
    void FillSpeeds();
    void RefreshPorts();
    void OnPortChosen();
    void OnConnectionKind();
    void KeepChosenKindTabStop();
    void ApplySettings(bool withSpeed, EDial dial);
    void Dial(EDial dial);
    void ApplyModemDelay();
    void ApplyRepeatCount();
    void CheckField(QLineEdit& field, EConnectionField rule);
    bool Direct() const;
    SConnectionFields Shown() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

    NotifyHandle mainWindow_;
    QGroupBox* kindGroup_ = nullptr;
    QRadioButton* modem_ = nullptr;
    QRadioButton* direct_ = nullptr;
    QLabel* portLabel_ = nullptr;
    QComboBox* port_ = nullptr;
    QGroupBox* netGroup_ = nullptr;
    QLabel* speedLabel_ = nullptr;
    QComboBox* speed_ = nullptr;
    QLineEdit* address_ = nullptr;
    QLineEdit* delay_ = nullptr;
    QLineEdit* phone_ = nullptr;
    QLineEdit* modemDelay_ = nullptr;
    QLineEdit* repeatCount_ = nullptr;
    std::map<const QLineEdit*, std::pair<EConnectionField, QLabel*>> fields_;
    QPushButton* save_ = nullptr;
    QPushButton* read_ = nullptr;
    QPushButton* defaults_ = nullptr;
    QPushButton* scan_ = nullptr;
    QGroupBox* statisticsGroup_ = nullptr;
    QLabel* statistics_ = nullptr;
    QGroupBox* currentGroup_ = nullptr;
    QLabel* current_ = nullptr;
    QTimer* statisticsTimer_;
    bool showing_ = false;  // fields are being filled: no typing rules run
};

}  // namespace trv::ui
