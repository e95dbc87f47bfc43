#pragma once
// CArchivingParamsCtrl: the page of the device's common archiving parameters (tab 3). Besides
// the common parameters (the RS2 port's settings, the polling and archiving periods and the
// options around them) it holds three groups with device commands of their own: the
// digital-signature key (typed, generated, loaded from or saved to a key file, written to the
// device), the device clock (shown live through the polling queue, set from the PC or the
// fields) and the archiving schedule.
//
// The rules (field checks, the record the fields make, marks, when a save writes, the key from
// its fields and its generation, the schedule's rules) are the core's (editing/); the page shows
// them. Every device command runs in a progress window.
//
// Read all reads the common parameters, then the schedule; Save all writes the common
// parameters and the schedule where they differ from the device, then the key when the two key
// fields agree on one; Set defaults shows the default parameters, key and schedule.

#include <QDate>
#include <QTime>
#include <array>
#include <cstdint>
#include <map>
#include <optional>

#include "archive/signature_key.h"
#include "editing/common_fields.h"
#include "platform/notify.h"
#include "protocol/records/device_records.h"
#include "ui/configurator/configurator_page.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;
class QTimer;

namespace trv::ui {

class CNotifyBridge;

class CArchivingParamsCtrl : public CConfiguratorPage {
    Q_OBJECT
public:
    static constexpr int kClockMs = 1000;

    explicit CArchivingParamsCtrl(QWidget* parent);
    ~CArchivingParamsCtrl() override;

    // The whole-device commands: the common parameters, the schedule and (Save) the key.
    void Read() override;
    void Save(bool modifiedOnly) override;
    bool Validate() override;
    void Defaults() override;
    void ShowConfiguration() override;
    void StoreConfiguration() override;
    void Remark() override;
    void ApplyTexts() override;

    // The groups' own commands, as their buttons run them.
    void ReadCommon();
    void SaveCommon();
    void CommonDefaults();
    void ReadSchedule();
    void SaveSchedule();
    void ScheduleDefaults();
    void GenerateKey();
    // The key file's commands after their file dialogs.
    void LoadKeyFile(const QString& path);
    void SaveKeyFile(const QString& path);
    void SaveKeyToDevice();
    void SynchronizeClock();
    void WriteClock();

Q_SIGNALS:
    // After every save of the common parameters: the device mode now meant (its record value), for
    // the channel table, whose columns follow it.
    void DeviceModeChanged(int mode);

private:
    struct SRangeControls {
        QCheckBox* box = nullptr;
        QLabel* from = nullptr;
        QTimeEdit* start = nullptr;
        QLabel* to = nullptr;
        QTimeEdit* end = nullptr;
    };

    void Build();
    QGroupBox* BuildRs2Group();
    QGroupBox* BuildCommonGroup();
    QGroupBox* BuildKeyGroup();
    QGroupBox* BuildClockGroup();
    QGroupBox* BuildScheduleGroup();
    QLineEdit* AddNumberField(ECommonField rule, const char* objectName);
    QPushButton* AddButton(const char* objectName, void (CArchivingParamsCtrl::*command)());
    void FillLists();
    void ShowCommon(const SCommonFields& fields);
    SCommonFields ShownCommon() const;
    void ShowSchedule(const CArchivingScheduleParameters& schedule);
    CArchivingScheduleParameters ShownSchedule() const;
    void EnableBoxFields();
    void EnableSchedule();
    void EnableClock();
    void OnTicked(QCheckBox* box, QLineEdit* field);
    void OnTimeHeaderEdited();
    void RemarkCommon();
    void RemarkSchedule();
    bool CheckField(QLineEdit& field);
    // The key both key fields give; none (the reason shown) when they give none.
    std::optional<SignatureKey> KeyOfFieldsShown();
    void WriteDateTime(const STrvDateTime& time);
    void PostClockRequest();
    void OnNotify(const SNotifyMessage& message);

    bool eventFilter(QObject* watched, QEvent* event) override;

    CNotifyBridge* bridge_;
    QTimer* clockTimer_;
    bool showing_ = false;  // fields are being filled: no marks follow

    QGroupBox* rs2Group_ = nullptr;
    QComboBox* speed_ = nullptr;
    QComboBox* stopBits_ = nullptr;
    QComboBox* parity_ = nullptr;
    QLineEdit* address_ = nullptr;
    QLineEdit* delay_ = nullptr;
    QComboBox* mode_ = nullptr;

    QGroupBox* commonGroup_ = nullptr;
    QLineEdit* pollingPeriod_ = nullptr;
    QLineEdit* archivingPeriod_ = nullptr;
    QComboBox* overflow_ = nullptr;
    QLineEdit* clockCorrection_ = nullptr;
    QCheckBox* errorLog_ = nullptr;
    QLineEdit* errorLogCount_ = nullptr;
    QCheckBox* masterSpy_ = nullptr;
    QLineEdit* switchTimeout_ = nullptr;
    QLineEdit* timeHeader_ = nullptr;
    QComboBox* signatures_ = nullptr;
    QPushButton* read_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* defaults_ = nullptr;
    // The labels of the fields, by field; the number fields' rules.
    std::map<const QWidget*, QLabel*> labels_;
    std::map<const QLineEdit*, ECommonField> rules_;

    QGroupBox* keyGroup_ = nullptr;
    QLineEdit* key_ = nullptr;
    QLineEdit* keyConfirm_ = nullptr;
    QPushButton* loadKey_ = nullptr;
    QPushButton* generateKey_ = nullptr;
    QPushButton* saveKeyFile_ = nullptr;
    QPushButton* saveKeyDevice_ = nullptr;

    QGroupBox* clockGroup_ = nullptr;
    QDateEdit* date_ = nullptr;
    QTimeEdit* time_ = nullptr;
    QCheckBox* showClock_ = nullptr;
    QPushButton* synchronize_ = nullptr;
    QPushButton* writeClock_ = nullptr;

    QGroupBox* scheduleGroup_ = nullptr;
    QRadioButton* always_ = nullptr;
    QRadioButton* scheduled_ = nullptr;
    std::array<SRangeControls, 4> ranges_{};
    QPushButton* readSchedule_ = nullptr;
    QPushButton* saveSchedule_ = nullptr;
    QPushButton* scheduleDefaults_ = nullptr;
};

}  // namespace trv::ui
