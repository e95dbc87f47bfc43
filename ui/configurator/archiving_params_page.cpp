/*
 * Edits the device's common archiving parameters (line settings, periods, flags, time header,
 * signatures), the signature key, the device clock and the archiving schedule. Widgets are built
 * once, and ApplyTexts sets every language-dependent text. ShowCommon and ShowSchedule write
 * values into the widgets while the showing_ flag stops change handlers from re-marking, and
 * ShownCommon and ShownSchedule read them back. Every user change re-marks the widgets whose value
 * differs from the stored configuration. Device reads and writes update the stored copy only on
 * success, and a timer posts clock reads whose replies come back through the notify bridge.
 */
#include "ui/configurator/archiving_params_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "device_image/device_image.h"
#include "device_image/image_fields.h"
#include "editing/schedule_fields.h"
#include "editing/signature_key_fields.h"
#include "operations/polling_queue.h"
#include "settings/configuration.h"
#include "settings/localization.h"
#include "settings/text_format.h"
#include "ui/shell/texts.h"
#include "ui/widgets/device_request_window.h"
#include "ui/widgets/field_marks.h"
#include "ui/widgets/field_tip.h"
#include "ui/widgets/notify_bridge.h"

namespace trv::ui {
namespace {

// Shared by the open and the save dialogs for key files.
constexpr char kKeyFilter[] = "Key files (*.key)";
constexpr char kRangeTimeFormat[] = "HH:mm";

// Index of the list item that carries the value; -1 when none does.
int ItemOf(const QComboBox& list, std::uint32_t value) { return list.findData(static_cast<int>(value)); }
// An empty list or no selection gives an invalid variant, which reads as 0.
std::uint32_t ValueOf(const QComboBox& list) { return static_cast<std::uint32_t>(list.currentData().toInt()); }

// Replaces a list's items and keeps the selected value when the new items still contain it;
// otherwise the first item is selected (findData's -1 is raised to 0). The blocker stops
// currentIndexChanged during clear and refill, so no re-marking runs on a half-filled list.
void Refill(QComboBox& list, const std::vector<std::pair<QString, int>>& items) {
    const QSignalBlocker quiet(list);
    const QVariant chosen = list.currentData();
    list.clear();
    for (const auto& [text, value] : items) list.addItem(text, value);
    list.setCurrentIndex(std::max(0, list.findData(chosen)));
}

// Wraps out-of-range values into a valid time, e.g. hour 25 and minute 61 give 01:01, so a stray
// value from the device still shows as a time.
QTime TimeOf(std::uint16_t hour, std::uint16_t minute) { return QTime(hour % 24, minute % 60); }

}  // namespace

// Order matters: Build creates the widgets and fills the lists, ApplyTexts sets the texts, and
// ShowConfiguration then shows the stored values. The polling queue is given the bridge's handle
// as its Clock receiver, so clock replies reach OnNotify; the timer posts a read every kClockMs.
CArchivingParamsCtrl::CArchivingParamsCtrl(QWidget* parent)
    : CConfiguratorPage(parent), bridge_(new CNotifyBridge(this)), clockTimer_(new QTimer(this)) {
    setObjectName(QStringLiteral("commonParametersPage"));
    Build();
    ApplyTexts();
    ShowConfiguration();
    connect(bridge_, &CNotifyBridge::Notified, this, &CArchivingParamsCtrl::OnNotify);
    GetPollingQueue()->SetReceiver(EPollingReceiver::Clock, bridge_->Handle());
    clockTimer_->setInterval(kClockMs);
    connect(clockTimer_, &QTimer::timeout, this, &CArchivingParamsCtrl::PostClockRequest);
    clockTimer_->start();
}

// Clears the Clock receiver so the polling queue stops delivering to the bridge's handle once the
// page goes.
CArchivingParamsCtrl::~CArchivingParamsCtrl() { GetPollingQueue()->SetReceiver(EPollingReceiver::Clock, 0); }

// --- building ---

void CArchivingParamsCtrl::Build() {
    // Two columns with equal stretch; each ends in a stretch that keeps the groups at the top.
    auto* left = new QVBoxLayout;
    left->addWidget(BuildRs2Group());
    left->addWidget(BuildCommonGroup());
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(BuildKeyGroup());
    right->addWidget(BuildClockGroup());
    right->addWidget(BuildScheduleGroup());
    right->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right, 1);
    // Runs after every group exists, since it fills lists from both the line-settings group and
    // the common group.
    FillLists();
}

// The field's maximum length comes from its rule. rules_ maps the field back to that rule for
// CheckField and for the focus-out check, and labels_ holds its label for ApplyTexts and
// EnableBoxFields.
QLineEdit* CArchivingParamsCtrl::AddNumberField(ECommonField rule, const char* objectName) {
    auto* field = new QLineEdit(this);
    field->setObjectName(QString::fromLatin1(objectName));
    field->setMaxLength(static_cast<int>(CommonFieldRule(rule).maxLength));
    // Lets eventFilter see the field's FocusOut and check it then.
    field->installEventFilter(this);
    rules_[field] = rule;
    labels_[field] = new QLabel(this);
    connect(field, &QLineEdit::textChanged, this, [this] {
        // Values set by ShowCommon change the text too; showing_ keeps those changes from
        // re-marking field by field.
        if (!showing_) RemarkCommon();
    });
    return field;
}

QPushButton* CArchivingParamsCtrl::AddButton(const char* objectName, void (CArchivingParamsCtrl::*command)()) {
    auto* button = new QPushButton(this);
    button->setObjectName(QString::fromLatin1(objectName));
    connect(button, &QPushButton::clicked, this, command);
    return button;
}

QGroupBox* CArchivingParamsCtrl::BuildRs2Group() {
    rs2Group_ = new QGroupBox(this);
    auto* form = new QFormLayout(rs2Group_);
    // A label too long for the column (Russian ones) puts its field below it.
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    // Creates a list with its label row; selection changes re-mark unless values are being shown.
    const auto list = [this, form](QComboBox*& box, const char* name) {
        box = new QComboBox(this);
        box->setObjectName(QString::fromLatin1(name));
        labels_[box] = new QLabel(this);
        form->addRow(labels_[box], box);
        connect(box, &QComboBox::currentIndexChanged, this, [this] {
            if (!showing_) RemarkCommon();
        });
    };
    list(speed_, "speed");
    list(stopBits_, "stopBits");
    list(parity_, "parity");
    address_ = AddNumberField(ECommonField::DeviceAddress, "address");
    form->addRow(labels_[address_], address_);
    delay_ = AddNumberField(ECommonField::ResponseDelay, "delay");
    form->addRow(labels_[delay_], delay_);
    list(mode_, "mode");
    return rs2Group_;
}

QGroupBox* CArchivingParamsCtrl::BuildCommonGroup() {
    commonGroup_ = new QGroupBox(this);
    auto* form = new QFormLayout(commonGroup_);
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    pollingPeriod_ = AddNumberField(ECommonField::PollingPeriod, "pollingPeriod");
    form->addRow(labels_[pollingPeriod_], pollingPeriod_);
    archivingPeriod_ = AddNumberField(ECommonField::ArchivingPeriod, "archivingPeriod");
    form->addRow(labels_[archivingPeriod_], archivingPeriod_);
    overflow_ = new QComboBox(this);
    overflow_->setObjectName(QStringLiteral("overflow"));
    labels_[overflow_] = new QLabel(this);
    form->addRow(labels_[overflow_], overflow_);
    clockCorrection_ = AddNumberField(ECommonField::ClockCorrection, "clockCorrection");
    form->addRow(labels_[clockCorrection_], clockCorrection_);

    // Each tick box gets its own row above the number field it governs. Toggling goes through
    // OnTicked, which may refill the field and then updates its enabled state.
    const auto box = [this, form](QCheckBox*& tick, QLineEdit*& field, ECommonField rule, const char* boxName,
                                  const char* fieldName) {
        tick = new QCheckBox(this);
        tick->setObjectName(QString::fromLatin1(boxName));
        field = AddNumberField(rule, fieldName);
        form->addRow(tick);
        form->addRow(labels_[field], field);
        connect(tick, &QCheckBox::toggled, this, [this, tick, field] { OnTicked(tick, field); });
    };
    box(errorLog_, errorLogCount_, ECommonField::ErrorLogCount, "errorLog", "errorLogCount");
    box(masterSpy_, switchTimeout_, ECommonField::SwitchTimeout, "masterSpy", "switchTimeout");

    timeHeader_ = new QLineEdit(this);
    timeHeader_->setObjectName(QStringLiteral("timeHeader"));
    timeHeader_->setMaxLength(static_cast<int>(kArchiveTextMaxChars));
    // The minimum width is that of sixteen 'x' characters, whatever the maximum length.
    timeHeader_->setMinimumWidth(timeHeader_->fontMetrics().horizontalAdvance(QString(16, QLatin1Char('x'))));
    labels_[timeHeader_] = new QLabel(this);
    form->addRow(labels_[timeHeader_], timeHeader_);
    // textEdited fires only on user edits, not on setText. ShowCommon and OnTimeHeaderEdited's own
    // setText therefore don't re-run the filter.
    connect(timeHeader_, &QLineEdit::textEdited, this, &CArchivingParamsCtrl::OnTimeHeaderEdited);
    signatures_ = new QComboBox(this);
    signatures_->setObjectName(QStringLiteral("signatures"));
    labels_[signatures_] = new QLabel(this);
    form->addRow(labels_[signatures_], signatures_);
    // These two lists were created directly rather than through a helper, so their re-marking is
    // wired here.
    for (QComboBox* list : {overflow_, signatures_})
        connect(list, &QComboBox::currentIndexChanged, this, [this] {
            if (!showing_) RemarkCommon();
        });

    read_ = AddButton("read", &CArchivingParamsCtrl::ReadCommon);
    save_ = AddButton("save", &CArchivingParamsCtrl::SaveCommon);
    defaults_ = AddButton("defaults", &CArchivingParamsCtrl::CommonDefaults);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {read_, save_, defaults_}) buttons->addWidget(b);
    form->addRow(buttons);
    return commonGroup_;
}

QGroupBox* CArchivingParamsCtrl::BuildKeyGroup() {
    keyGroup_ = new QGroupBox(this);
    auto* grid = new QGridLayout(keyGroup_);
    // Both key fields share the same maximum length and width.
    const auto field = [this](QLineEdit*& edit, const char* name) {
        edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setMaxLength(static_cast<int>(kKeyFieldMaxChars));
        // 32 hexadecimal digits in full.
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QLatin1String(kDefaultKeyText.data(), static_cast<qsizetype>(kDefaultKeyText.size()))) + 12);
        // The key fields are not in rules_, so eventFilter never checks them; KeyOfFieldsShown
        // does.
        labels_[edit] = new QLabel(this);
    };
    field(key_, "key");
    field(keyConfirm_, "keyConfirmation");
    loadKey_ = new QPushButton(QStringLiteral("..."), this);
    loadKey_->setObjectName(QStringLiteral("loadKey"));
    loadKey_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(loadKey_, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, QString(), QString(), QString::fromLatin1(kKeyFilter));
        // An empty path means the dialog was cancelled.
        if (!path.isEmpty()) LoadKeyFile(path);
    });
    grid->addWidget(labels_[key_], 0, 0);
    grid->addWidget(key_, 0, 1);
    grid->addWidget(loadKey_, 0, 2);
    grid->addWidget(labels_[keyConfirm_], 1, 0);
    grid->addWidget(keyConfirm_, 1, 1, 1, 2);
    generateKey_ = AddButton("generateKey", &CArchivingParamsCtrl::GenerateKey);
    saveKeyFile_ = new QPushButton(this);
    saveKeyFile_->setObjectName(QStringLiteral("saveKeyFile"));
    connect(saveKeyFile_, &QPushButton::clicked, this, [this] {
        // The key is checked before the dialog opens, so a bad or mismatching key shows its tip
        // and no file dialog appears. SaveKeyFile checks the fields again.
        if (!KeyOfFieldsShown()) return;
        QFileDialog dialog(this, QString(), QString(), QString::fromLatin1(kKeyFilter));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // A name typed without an extension gets .key appended.
        dialog.setDefaultSuffix(QStringLiteral("key"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            SaveKeyFile(dialog.selectedFiles().constFirst());
    });
    saveKeyDevice_ = AddButton("saveKeyToDevice", &CArchivingParamsCtrl::SaveKeyToDevice);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {generateKey_, saveKeyFile_, saveKeyDevice_}) buttons->addWidget(b);
    grid->addLayout(buttons, 2, 0, 1, 3);
    return keyGroup_;
}

QGroupBox* CArchivingParamsCtrl::BuildClockGroup() {
    clockGroup_ = new QGroupBox(this);
    auto* grid = new QGridLayout(clockGroup_);
    // Starts at the PC's date and time until the user edits it or a live clock reply overwrites
    // it.
    date_ = new QDateEdit(QDate::currentDate(), this);
    date_->setObjectName(QStringLiteral("date"));
    date_->setCalendarPopup(true);
    time_ = new QTimeEdit(QTime::currentTime(), this);
    time_->setObjectName(QStringLiteral("time"));
    time_->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    showClock_ = new QCheckBox(this);
    showClock_->setObjectName(QStringLiteral("showClock"));
    // Ticking the box shows the device clock live and disables manual setting; see EnableClock.
    connect(showClock_, &QCheckBox::toggled, this, &CArchivingParamsCtrl::EnableClock);
    synchronize_ = AddButton("synchronizeClock", &CArchivingParamsCtrl::SynchronizeClock);
    writeClock_ = AddButton("writeClock", &CArchivingParamsCtrl::WriteClock);
    grid->addWidget(date_, 0, 0);
    grid->addWidget(time_, 0, 1);
    grid->addWidget(showClock_, 1, 0, 1, 2, Qt::AlignLeft);
    grid->addWidget(synchronize_, 2, 0);
    grid->addWidget(writeClock_, 2, 1);
    return clockGroup_;
}

QGroupBox* CArchivingParamsCtrl::BuildScheduleGroup() {
    scheduleGroup_ = new QGroupBox(this);
    auto* grid = new QGridLayout(scheduleGroup_);
    always_ = new QRadioButton(this);
    always_->setObjectName(QStringLiteral("archiveAlways"));
    scheduled_ = new QRadioButton(this);
    scheduled_->setObjectName(QStringLiteral("archiveScheduled"));
    // The group makes the two radio buttons exclusive.
    auto* kinds = new QButtonGroup(this);
    kinds->addButton(always_);
    kinds->addButton(scheduled_);
    grid->addWidget(always_, 0, 0, 1, 5);
    grid->addWidget(scheduled_, 1, 0, 1, 5);
    // Shared by every schedule control: updates which range controls are enabled, then re-marks
    // unless values are being shown.
    const auto changed = [this] {
        EnableSchedule();
        if (!showing_) RemarkSchedule();
    };
    // Only always_ is connected. Once one of the pair is checked, any switch in the exclusive
    // group toggles always_, so scheduled_ needs no handler.
    connect(always_, &QRadioButton::toggled, this, changed);
    for (std::size_t i = 0; i < ranges_.size(); ++i) {
        SRangeControls& range = ranges_[i];
        // The two radio buttons take rows 0 and 1, so range i goes on row i + 2; object names
        // count from 1.
        const int row = static_cast<int>(i) + 2;
        range.box = new QCheckBox(this);
        range.box->setObjectName(QStringLiteral("range%1").arg(i + 1));
        range.from = new QLabel(this);
        range.to = new QLabel(this);
        range.start = new QTimeEdit(this);
        range.start->setObjectName(QStringLiteral("range%1Start").arg(i + 1));
        range.end = new QTimeEdit(this);
        range.end->setObjectName(QStringLiteral("range%1End").arg(i + 1));
        for (QTimeEdit* edit : {range.start, range.end}) {
            edit->setDisplayFormat(QString::fromLatin1(kRangeTimeFormat));
            connect(edit, &QTimeEdit::timeChanged, this, changed);
        }
        connect(range.box, &QCheckBox::toggled, this, changed);
        grid->addWidget(range.box, row, 0);
        grid->addWidget(range.from, row, 1, Qt::AlignRight);
        grid->addWidget(range.start, row, 2);
        grid->addWidget(range.to, row, 3, Qt::AlignRight);
        grid->addWidget(range.end, row, 4);
    }
    readSchedule_ = AddButton("readSchedule", &CArchivingParamsCtrl::ReadSchedule);
    saveSchedule_ = AddButton("saveSchedule", &CArchivingParamsCtrl::SaveSchedule);
    scheduleDefaults_ = AddButton("scheduleDefaults", &CArchivingParamsCtrl::ScheduleDefaults);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {readSchedule_, saveSchedule_, scheduleDefaults_}) buttons->addWidget(b);
    grid->addLayout(buttons, 6, 0, 1, 5);
    return scheduleGroup_;
}

void CArchivingParamsCtrl::FillLists() {
    // Each list's item data is the value kept in SCommonFields. Speed items carry the index into
    // kSpeedCodeBaudRates and show the baud rate.
    std::vector<std::pair<QString, int>> speeds;
    for (std::size_t code = 0; code < kSpeedCodeBaudRates.size(); ++code)
        speeds.emplace_back(QString::number(kSpeedCodeBaudRates[code]), static_cast<int>(code));
    Refill(*speed_, speeds);
    Refill(*stopBits_, {{QStringLiteral("1"), 0}, {QStringLiteral("2"), 1}});
    Refill(*parity_, {{Text("IDS_PARITY_NONE"), 0}, {Text("IDS_PARITY_EVEN"), 1}, {Text("IDS_PARITY_ODD"), 2}});
    static constexpr const char* kModeNames[] = {"Master", "Slave", "Slave Ext", "Spy (only Norvix)"};
    std::vector<std::pair<QString, int>> modes;
    // Names are indexed by position while the data comes from kModeOrder, so the list order need
    // not match the stored mode values.
    for (std::size_t i = 0; i < kModeOrder.size(); ++i)
        modes.emplace_back(QString::fromLatin1(kModeNames[i]), static_cast<int>(kModeOrder[i]));
    Refill(*mode_, modes);
    Refill(*overflow_, {{Text("IDS_CARD_OVERFLOW_STOP"), 0}, {Text("IDS_CARD_OVERFLOW_DELETE"), 1}});
    // Signatures list 'on' (data 1) before 'off' (data 0), matching ShowCommon's 1/0 mapping.
    Refill(*signatures_, {{Text("IDS_DS_ON"), 1}, {Text("IDS_DS_OFF"), 0}});
}

void CArchivingParamsCtrl::ApplyTexts() {
    // The lists are made again in the new language; the values shown stay.
    const SCommonFields shown = ShownCommon();
    // Keeps re-marking off until the old values are back; Refill's blocker covers only the refill
    // itself.
    showing_ = true;
    FillLists();
    ShowCommon(shown);
    showing_ = false;
    // For texts that lack a trailing colon; the others are used as they are.
    const auto colon = [](const char* key) { return Text(key) + QLatin1Char(':'); };
    rs2Group_->setTitle(Text("IDS_RS2_SETTINGS_HEADER"));
    commonGroup_->setTitle(Text("IDS_COMMON_PARAMETERS_HEADER"));
    keyGroup_->setTitle(Text("IDS_DIGITAL_SIGN_HEADER"));
    clockGroup_->setTitle(Text("IDS_DATETIME_SETTINGS_HEADER"));
    scheduleGroup_->setTitle(Text("IDS_ARCH_BLOCK"));
    // Every widget listed here must have received its label in Build.
    const std::pair<QWidget*, QString> labels[] = {
        {speed_, Text("IDS_EXCHANGE_SPEED")},
        {stopBits_, Text("IDS_STOP_BITS_COUNT")},
        {parity_, Text("IDS_PARITY_CONTROL_TYPE")},
        {address_, Text("IDS_DEVICE_ADDRESS")},
        {delay_, Text("IDS_DATA_TRANSFER_DELAY")},
        {mode_, Text("IDS_MODE")},
        {pollingPeriod_, Text("IDS_POLLING_PERION")},
        {archivingPeriod_, Text("IDS_ARCHIVING_PERIOD")},
        {overflow_, Text("IDS_CARD_OVERFLOW_BEHAVIOR")},
        {clockCorrection_, Text("IDS_CLOCK_CORRECTION")},
        {errorLogCount_, colon("IDS_DISABLE_ERROR_LOG_CELLS")},
        {switchTimeout_, colon("IDS_MASTER_FAILURE_SLAVE_REPLACE")},
        {timeHeader_, Text("IDS_STATIC_CLOCK_HEADER")},
        {signatures_, Text("IDS_DIGITAL_SIGNATURE")},
        {key_, colon("IDS_CYPHER_KEY")},
        {keyConfirm_, colon("IDS_CYPHER_KEY_CONFIRM")},
    };
    for (const auto& [field, text] : labels) labels_[field]->setText(text);
    errorLog_->setText(Text("IDS_DISABLE_ERROR_LOG"));
    masterSpy_->setText(Text("IDS_AUTOSWITCH_MASTER_SPY"));
    for (QPushButton* b : {read_, readSchedule_}) b->setText(Text("IDS_LOAD"));
    for (QPushButton* b : {save_, saveSchedule_}) b->setText(Text("IDS_SAVE"));
    for (QPushButton* b : {defaults_, scheduleDefaults_}) b->setText(Text("IDS_BY_DEFAULT"));
    generateKey_->setText(Text("IDS_GENERATE_DIGITAL_SIGN"));
    saveKeyFile_->setText(Text("IDS_SAVE_TO_FILE"));
    saveKeyDevice_->setText(Text("IDS_SAVE_TO_DEVICE"));
    showClock_->setText(Text("IDS_SHOW_CLOCK"));
    synchronize_->setText(Text("IDS_SYNCHRONIZE_WITH_PC"));
    writeClock_->setText(Text("IDS_WRITE_DATE_TIME"));
    always_->setText(Text("IDS_ARCH_ALWAYS"));
    scheduled_->setText(Text("IDS_ARCH_SCHEDULED"));
    // Range titles are numbered from 1: the first range gets the formatted text for 1, followed by
    // a colon.
    for (std::size_t i = 0; i < ranges_.size(); ++i) {
        ranges_[i].box->setText(ToQString(FormatText(Tr("IDS_ARCH_RANGE"), static_cast<int>(i + 1))) +
                                QLatin1Char(':'));
        ranges_[i].from->setText(Text("IDS_FROM"));
        ranges_[i].to->setText(Text("IDS_TO"));
    }
}

// --- showing and collecting ---

void CArchivingParamsCtrl::ShowCommon(const SCommonFields& f) {
    // Saves and restores showing_ instead of clearing it, so it can run inside ApplyTexts or
    // another showing pass without ending it early. A value missing from a list gives index -1,
    // which leaves that list with no selection.
    const bool wasShowing = showing_;
    showing_ = true;
    speed_->setCurrentIndex(ItemOf(*speed_, f.speedCode));
    stopBits_->setCurrentIndex(ItemOf(*stopBits_, f.stopBits));
    parity_->setCurrentIndex(ItemOf(*parity_, f.parity));
    address_->setText(ToQString(f.address));
    delay_->setText(ToQString(f.delay));
    mode_->setCurrentIndex(ItemOf(*mode_, f.mode));
    pollingPeriod_->setText(ToQString(f.pollingPeriod));
    archivingPeriod_->setText(ToQString(f.archivingPeriod));
    overflow_->setCurrentIndex(ItemOf(*overflow_, f.cardOverflow));
    clockCorrection_->setText(ToQString(f.clockCorrection));
    errorLog_->setChecked(f.errorLog);
    errorLogCount_->setText(ToQString(f.errorLogCount));
    masterSpy_->setChecked(f.masterSpy);
    switchTimeout_->setText(ToQString(f.switchTimeout));
    timeHeader_->setText(ToQString(f.timeHeader));
    signatures_->setCurrentIndex(ItemOf(*signatures_, f.lineSignatures ? 1 : 0));
    // The count and timeout fields follow their boxes here, since OnTicked returns early while
    // showing.
    EnableBoxFields();
    showing_ = wasShowing;
}

SCommonFields CArchivingParamsCtrl::ShownCommon() const {
    // Number fields are passed on as UTF-8 text, unparsed; list fields give their item data.
    return {.speedCode = ValueOf(*speed_),
            .stopBits = ValueOf(*stopBits_),
            .parity = ValueOf(*parity_),
            .address = ToUtf8(address_->text()),
            .delay = ToUtf8(delay_->text()),
            .mode = ValueOf(*mode_),
            .pollingPeriod = ToUtf8(pollingPeriod_->text()),
            .archivingPeriod = ToUtf8(archivingPeriod_->text()),
            .cardOverflow = ValueOf(*overflow_),
            .clockCorrection = ToUtf8(clockCorrection_->text()),
            .errorLog = errorLog_->isChecked(),
            .errorLogCount = ToUtf8(errorLogCount_->text()),
            .masterSpy = masterSpy_->isChecked(),
            .switchTimeout = ToUtf8(switchTimeout_->text()),
            .timeHeader = ToUtf8(timeHeader_->text()),
            .lineSignatures = ValueOf(*signatures_) != 0};
}

// The ranges are read by index, so schedule.ranges must have at least as many entries as ranges_.
void CArchivingParamsCtrl::ShowSchedule(const CArchivingScheduleParameters& schedule) {
    const bool wasShowing = showing_;
    showing_ = true;
    (schedule.continuous ? always_ : scheduled_)->setChecked(true);
    for (std::size_t i = 0; i < ranges_.size(); ++i) {
        const SScheduleRange& r = schedule.ranges[i];
        ranges_[i].box->setChecked(r.enabled);
        ranges_[i].start->setTime(TimeOf(r.startHour, r.startMinute));
        ranges_[i].end->setTime(TimeOf(r.endHour, r.endMinute));
    }
    EnableSchedule();
    showing_ = wasShowing;
}

CArchivingScheduleParameters CArchivingParamsCtrl::ShownSchedule() const {
    CArchivingScheduleParameters schedule;
    schedule.continuous = always_->isChecked();
    for (std::size_t i = 0; i < ranges_.size(); ++i) {
        SScheduleRange& r = schedule.ranges[i];
        r.enabled = ranges_[i].box->isChecked();
        // Only hour and minute are taken; the edits show HH:mm, so no seconds are set.
        const QTime start = ranges_[i].start->time();
        const QTime end = ranges_[i].end->time();
        r.startHour = static_cast<std::uint16_t>(start.hour());
        r.startMinute = static_cast<std::uint16_t>(start.minute());
        r.endHour = static_cast<std::uint16_t>(end.hour());
        r.endMinute = static_cast<std::uint16_t>(end.minute());
    }
    return ScheduleAsShown(schedule);
}

// Both shows run with showing_ set, so the marks are refreshed once at the end.
void CArchivingParamsCtrl::ShowConfiguration() {
    ShowCommon(CommonFieldsOf(CommonRecordOf(*GetConfiguration())));
    ShowSchedule(GetConfiguration()->schedule);
    Remark();
}

// Writes the shown values into the configuration without contacting the device.
void CArchivingParamsCtrl::StoreConfiguration() {
    CConfigurationData& c = *GetConfiguration();
    StoreCommonRecord(RecordOfCommonFields(ShownCommon()), c);
    c.schedule = ShownSchedule();
}

// --- enabling ---

void CArchivingParamsCtrl::EnableBoxFields() {
    // The label is enabled and disabled together with its field.
    for (const auto& [box, field] : {std::pair{errorLog_, errorLogCount_}, std::pair{masterSpy_, switchTimeout_}}) {
        field->setEnabled(box->isChecked());
        labels_[field]->setEnabled(box->isChecked());
    }
}

void CArchivingParamsCtrl::OnTicked(QCheckBox* box, QLineEdit* field) {
    // ShowCommon sets boxes and fields itself.
    if (showing_) return;
    // A newly ticked box replaces the field's text with CountOnTicking's result. Unticking keeps
    // the text and only disables the field.
    if (box->isChecked()) field->setText(ToQString(CountOnTicking(ToUtf8(field->text()))));
    EnableBoxFields();
    RemarkCommon();
}

void CArchivingParamsCtrl::EnableSchedule() {
    const bool continuous = always_->isChecked();
    for (const SRangeControls& range : ranges_) {
        // RangeEnabling decides, from continuous mode and the range's own box, whether the box and
        // the time edits are usable.
        const SRangeEnabling enabling = RangeEnabling(continuous, range.box->isChecked());
        range.box->setEnabled(enabling.box);
        for (QWidget* w : {static_cast<QWidget*>(range.from), static_cast<QWidget*>(range.start),
                           static_cast<QWidget*>(range.to), static_cast<QWidget*>(range.end)})
            w->setEnabled(enabling.times);
    }
}

void CArchivingParamsCtrl::EnableClock() {
    // While the live clock runs, OnNotify overwrites the date and time, so editing and writing
    // them is disabled.
    const bool live = showClock_->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(date_), static_cast<QWidget*>(time_),
                       static_cast<QWidget*>(synchronize_), static_cast<QWidget*>(writeClock_)})
        w->setEnabled(!live);
}

void CArchivingParamsCtrl::OnTimeHeaderEdited() {
    const QString typed = timeHeader_->text();
    // Characters that WithoutCp1251UpperHalf drops are removed from what was typed.
    const QString kept = ToQString(WithoutCp1251UpperHalf(ToUtf8(typed)));
    if (kept != typed) {
        // The removed characters are taken to lie before the cursor. Typing one dropped character
        // with the cursor ending at 5 puts it back at 4; the result is never below 0.
        const int cursor = timeHeader_->cursorPosition() - static_cast<int>(typed.size() - kept.size());
        timeHeader_->setText(kept);
        timeHeader_->setCursorPosition(std::max(0, cursor));
    }
    RemarkCommon();
}

// --- marks and checks ---

void CArchivingParamsCtrl::Remark() {
    RemarkCommon();
    RemarkSchedule();
}

void CArchivingParamsCtrl::RemarkCommon() {
    // CommonMarks compares the shown values with the stored configuration.
    const SCommonMarks m = CommonMarks(ShownCommon(), *GetConfiguration());
    // Each tick box and its number field share one mark.
    const std::pair<QWidget*, bool> fields[] = {
        {speed_, m.speed},
        {stopBits_, m.stopBits},
        {parity_, m.parity},
        {address_, m.address},
        {delay_, m.delay},
        {mode_, m.mode},
        {pollingPeriod_, m.pollingPeriod},
        {archivingPeriod_, m.archivingPeriod},
        {overflow_, m.cardOverflow},
        {clockCorrection_, m.clockCorrection},
        {errorLog_, m.errorLog},
        {errorLogCount_, m.errorLog},
        {masterSpy_, m.masterSpy},
        {switchTimeout_, m.masterSpy},
        {timeHeader_, m.timeHeader},
        {signatures_, m.lineSignatures},
    };
    for (const auto& [field, marked] : fields) SetModifiedMark(*field, marked);
}

void CArchivingParamsCtrl::RemarkSchedule() {
    const SScheduleMarks m = ScheduleMarks(ShownSchedule(), *GetConfiguration());
    SetModifiedMark(*always_, m.continuous);
    // Both radio buttons carry the same mark for the continuous choice.
    SetModifiedMark(*scheduled_, m.continuous);
    for (std::size_t i = 0; i < ranges_.size(); ++i) {
        SetModifiedMark(*ranges_[i].box, m.ranges[i].enabled);
        SetModifiedMark(*ranges_[i].start, m.ranges[i].start);
        SetModifiedMark(*ranges_[i].end, m.ranges[i].end);
    }
}

bool CArchivingParamsCtrl::CheckField(QLineEdit& field) {
    // The rule is looked up in rules_, so only fields made by AddNumberField can be checked. A
    // failure text is shown as a tip at the field, and the result is true when the check passes.
    const auto failure = FieldCheckFailure(CommonFieldRule(rules_.at(&field)).check, ToUtf8(field.text()));
    if (failure) ShowFieldTip(field, Text(kFieldCheckTitleKey), ToQString(*failure));
    return !failure;
}

bool CArchivingParamsCtrl::Validate() {
    // Compilation fails if SwitchTimeout's value moves from 6, which signals that the map below
    // must be brought in step with the enumeration.
    static_assert(static_cast<int>(ECommonField::SwitchTimeout) == 6, "every field has its widget below");
    // FieldsToValidate chooses from the shown values which of these fields are checked; a missing
    // entry here would make at() throw.
    const std::map<ECommonField, QLineEdit*> fields = {
        {ECommonField::DeviceAddress, address_},         {ECommonField::ResponseDelay, delay_},
        {ECommonField::PollingPeriod, pollingPeriod_},   {ECommonField::ArchivingPeriod, archivingPeriod_},
        {ECommonField::ClockCorrection, clockCorrection_}, {ECommonField::ErrorLogCount, errorLogCount_},
        {ECommonField::SwitchTimeout, switchTimeout_}};
    // The first invalid field shows why (one tip is shown at a time).
    for (const ECommonField field : FieldsToValidate(ShownCommon()))
        if (!CheckField(*fields.at(field))) return false;
    return true;
}

bool CArchivingParamsCtrl::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        // Only registered, enabled fields are checked, so a disabled count or timeout field is
        // left alone.
        auto* field = qobject_cast<QLineEdit*>(watched);
        // After the focus has moved: a tip shown during the move would be hidden by it.
        if (field != nullptr && rules_.contains(field) && field->isEnabled())
            QTimer::singleShot(0, field, [this, field] { CheckField(*field); });
    }
    // Events are always passed on; the filter never consumes one.
    return CConfiguratorPage::eventFilter(watched, event);
}

// --- the whole-device commands ---

void CArchivingParamsCtrl::Read() {
    ReadCommon();
    ReadSchedule();
}

// The argument is unused. Each part runs its own request, so a failed common write does not stop
// the schedule or the key from being written.
void CArchivingParamsCtrl::Save(bool) {
    SaveCommon();
    SaveSchedule();
    SaveKeyToDevice();
}

void CArchivingParamsCtrl::Defaults() {
    CommonDefaults();
    ScheduleDefaults();
}

// --- the common parameters ---

void CArchivingParamsCtrl::ReadCommon() {
    // A failed or cancelled read returns nothing and leaves the page unchanged.
    auto record = ReadFromDevice<EDeviceRequestType::ReadGlobalArchiveParameters>(GetConfiguration()->device_address,
                                                                                 window());
    if (!record) return;
    // The record is adjusted before it is stored. The page then shows the stored copy, not the raw
    // reply.
    ApplyCommonReadRules(*record);
    StoreCommonCopy(*record, *GetConfiguration());
    ShowCommon(CommonFieldsOf(CommonRecordOf(*GetConfiguration())));
    RemarkCommon();
}

void CArchivingParamsCtrl::SaveCommon() {
    CConfigurationData& c = *GetConfiguration();
    const SGlobalArchiveParameters record = RecordOfCommonFields(ShownCommon());
    // Writes only when CommonWriteNeeded says so, and stores the record only after the device
    // accepted the write.
    if (CommonWriteNeeded(record, c) &&
        RunDeviceRequest(MakeDeviceRequest<EDeviceRequestType::WriteGlobalArchiveParameters>(c.device_address, record),
                         window())) {
        StoreCommonCopy(record, c);
        const bool wasShowing = showing_;
        // After a successful write the correction field reads 0. showing_ keeps its textChanged
        // from re-marking before RemarkCommon runs.
        showing_ = true;
        clockCorrection_->setText(QStringLiteral("0"));
        showing_ = wasShowing;
        RemarkCommon();
    }
    // Emitted with the shown mode whether or not anything was written.
    Q_EMIT DeviceModeChanged(static_cast<int>(record.mode));
}

void CArchivingParamsCtrl::CommonDefaults() {
    ShowCommon(CommonFieldsOf(DefaultCommonRecord()));
    // Both key fields are reset to the default key; nothing is sent to the device until a save.
    for (QLineEdit* field : {key_, keyConfirm_}) field->setText(ToQString(std::string(kDefaultKeyText)));
    RemarkCommon();
}

// --- the schedule ---

void CArchivingParamsCtrl::ReadSchedule() {
    const auto schedule =
        ReadFromDevice<EDeviceRequestType::ReadScheduleParameters>(GetConfiguration()->device_address, window());
    if (!schedule) return;
    // The stored copy is updated before showing, so the marks then compare against the values just
    // read.
    StoreScheduleCopy(*schedule, *GetConfiguration());
    ShowSchedule(*schedule);
    RemarkSchedule();
}

void CArchivingParamsCtrl::SaveSchedule() {
    CConfigurationData& c = *GetConfiguration();
    const CArchivingScheduleParameters schedule = ShownSchedule();
    // The copy is stored only after a needed write succeeds.
    if (ScheduleWriteNeeded(schedule, c) &&
        RunDeviceRequest(MakeDeviceRequest<EDeviceRequestType::WriteScheduleParameters>(c.device_address, schedule),
                         window()))
        StoreScheduleCopy(schedule, c);
    // Marks are refreshed even when nothing was written.
    RemarkSchedule();
}

void CArchivingParamsCtrl::ScheduleDefaults() {
    // A default-constructed schedule stands for the default settings; only the page changes.
    ShowSchedule(CArchivingScheduleParameters());
    RemarkSchedule();
}

// --- the key ---

std::optional<SignatureKey> CArchivingParamsCtrl::KeyOfFieldsShown() {
    // The key comes back only when both fields hold the same hexadecimal key. A mismatch shows its
    // tip at the confirmation field and non-hexadecimal text shows it at the key field.
    const SKeyOfFields fields = KeyOfFields(ToUtf8(key_->text()), ToUtf8(keyConfirm_->text()));
    switch (fields.outcome) {
        case EKeyFields::Key:
            return fields.key;
        case EKeyFields::NotMatching:
            ShowFieldTip(*keyConfirm_, Text(kFieldCheckTitleKey), Text("IDS_NO_KEYS_MATCH"));
            break;
        case EKeyFields::NotHexadecimal:
            ShowFieldTip(*key_, Text(kFieldCheckTitleKey), Text("IDS_KEY_NOT_HEXADECIMAL"));
            break;
        // Empty fields fail without a tip.
        case EKeyFields::Empty:
            break;
    }
    return std::nullopt;
}

void CArchivingParamsCtrl::GenerateKey() {
    // If generation fails, the fields stay as they were.
    const auto key = GenerateSignatureKey();
    if (!key) return;
    // Both fields get the same text, so they match for KeyOfFieldsShown.
    for (QLineEdit* field : {key_, keyConfirm_}) field->setText(ToQString(SignatureKeyToText(*key)));
}

void CArchivingParamsCtrl::LoadKeyFile(const QString& path) {
    SignatureKey key{};
    // The fields change only when the file was read in full.
    switch (ReadExactSignatureKeyFile(ToUtf8(path), key)) {
        case EKeyFileRead::Read:
            for (QLineEdit* field : {key_, keyConfirm_}) field->setText(ToQString(SignatureKeyToText(key)));
            return;
        case EKeyFileRead::WrongSize:
            // The size message names the file's path.
            QMessageBox::warning(this, Text("IDS_MAINFORM_CAPTION"),
                                 ToQString(FormatText(Tr("IDS_CONSOLE_KEY_FILE_SIZE"), ToUtf8(path))));
            return;
        case EKeyFileRead::CannotOpen:
            QMessageBox::warning(this, Text("IDS_MAINFORM_CAPTION"), Text("IDS_FILE_OPEN_ERROR"));
            return;
    }
}

void CArchivingParamsCtrl::SaveKeyFile(const QString& path) {
    // With no valid key nothing is written; KeyOfFieldsShown has already shown why.
    const auto key = KeyOfFieldsShown();
    if (key && !WriteSignatureKeyFile(ToUtf8(path), *key))
        QMessageBox::warning(this, Text("IDS_MAINFORM_CAPTION"), Text("IDS_FILE_OPEN_ERROR"));
}

void CArchivingParamsCtrl::SaveKeyToDevice() {
    const auto key = KeyOfFieldsShown();
    // The request's outcome is left to RunDeviceRequest; the page changes nothing afterwards.
    if (key)
        RunDeviceRequest(MakeDeviceRequest<EDeviceRequestType::WriteDigitalSignatureKey>(GetConfiguration()->device_address, *key),
                         window());
}

// --- the clock ---

void CArchivingParamsCtrl::WriteDateTime(const STrvDateTime& time) {
    RunDeviceRequest(MakeDeviceRequest<EDeviceRequestType::WriteDateTime>(GetConfiguration()->device_address, time),
                     window());
}

void CArchivingParamsCtrl::SynchronizeClock() {
    const QDateTime now = QDateTime::currentDateTime();
    // The edits are set to the PC's time first, so the value written is the one shown.
    date_->setDate(now.date());
    time_->setTime(now.time());
    WriteClock();
}

void CArchivingParamsCtrl::WriteClock() {
    const QDate date = date_->date();
    const QTime time = time_->time();
    // Values are copied as they are: 14:07:09 gives hour 14, minute 7, second 9, and the date edit
    // gives day, month and year.
    WriteDateTime({.second = static_cast<std::uint16_t>(time.second()),
                   .minute = static_cast<std::uint16_t>(time.minute()),
                   .hour = static_cast<std::uint16_t>(time.hour()),
                   .day = static_cast<std::uint16_t>(date.day()),
                   .month = static_cast<std::uint16_t>(date.month()),
                   .year = static_cast<std::uint16_t>(date.year())});
}

void CArchivingParamsCtrl::PostClockRequest() {
    const CConfigurationData& c = *GetConfiguration();
    // A read is posted on a tick only while the live clock is shown and polling is enabled, and
    // not when runMode is 1. The reply returns through the bridge to OnNotify.
    if (!showClock_->isChecked() || !c.PollingEnabled || c.runMode == 1) return;
    GetPollingQueue()->Post(MakeDeviceRequest<EDeviceRequestType::ReadDateTime>(c.device_address));
}

void CArchivingParamsCtrl::OnNotify(const SNotifyMessage& message) {
    if (message.message != WM_DEVICE_CLOCK) return;
    // The reply is taken from the queue by the message's wParam. A missing or failed reply, or one
    // without a clock result, changes nothing.
    const std::unique_ptr<SDeviceRequest> reply = GetPollingQueue()->TakeReply(message.wParam);
    const STrvDateTime* clock = reply && !reply->failed ? ResultOf<EDeviceRequestType::ReadDateTime>(*reply) : nullptr;
    if (clock == nullptr) return;
    date_->setDate(QDate(clock->year, clock->month, clock->day));
    time_->setTime(QTime(clock->hour, clock->minute, clock->second));
}

}  // namespace trv::ui
