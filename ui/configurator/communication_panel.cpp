/*
 * Builds the communication panel and keeps its fields, the process-wide configuration and the
 * device session in step. The constructor builds the widgets, then ShowConfiguration fills them
 * with showing_ set, so the textChanged and speed handlers neither apply modem values nor
 * recompute marks until filling ends and one Remark runs. The button commands change the
 * configuration first and then reach the session. Save writes the network block in a progress
 * window and reapplies the link, Read refills every field from what it read, and Scan takes only
 * the speed found. A one-second timer keeps the statistics label current.
 */
#include "ui/configurator/communication_panel.h"

#include <optional>

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>

#include "device_image/port_descriptions.h"
#include "operations/device_operation.h"
#include "operations/link_configuration.h"
#include "operations/polling_queue.h"
#include "operations/scan_for_device_operation.h"
#include "settings/configuration.h"
#include "settings/localization.h"
#include "settings/text_format.h"
#include "ui/shell/texts.h"
#include "ui/widgets/field_marks.h"
#include "ui/widgets/field_tip.h"
#include "ui/widgets/device_request_window.h"
#include "ui/widgets/long_run_dialog.h"
#include "ui/widgets/modem_connect_dialog.h"

namespace trv::ui {

namespace {


// The port list is read again each time it opens: adapters come and go.
class CPortComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    // Called before the list drops down, when set; the panel sets it to RefreshPorts so the list
    // is rebuilt at every opening.
    std::function<void()> beforePopup;

    void showPopup() override {
        // Runs before the base popup so that the rebuilt items are the ones shown.
        if (beforePopup) beforePopup();
        QComboBox::showPopup();
    }
};

// Without a description the text is the path alone, otherwise the path, two spaces and the
// description. Lookups with findData use the path stored as item data, never this text.
QString PortItemText(const SSerialPortEntry& port) {
    return port.description.empty() ? ToQString(port.path) : ToQString(port.path + "  " + port.description);
}

}  // namespace

CCSPanelRightCtrl::CCSPanelRightCtrl(NotifyHandle mainWindow, QWidget* parent)
    : CConfiguratorPage(parent), mainWindow_(mainWindow), statisticsTimer_(new QTimer(this)) {
    setObjectName(QStringLiteral("communicationPanel"));
    // The widgets must exist before texts and values are put into them.
    Build();
    ApplyTexts();
    ShowConfiguration();
    statisticsTimer_->setInterval(kStatisticsMs);
    connect(statisticsTimer_, &QTimer::timeout, this, &CCSPanelRightCtrl::RefreshStatistics);
    // Both text labels are filled now as well as on each tick.
    statisticsTimer_->start();
    OnCurrentDeviceText();
    RefreshStatistics();
}

// Lays out four groups from top to bottom: the connection kind with the port and modem fields, the
// network parameters with the command buttons, the statistics, and the current connection.
void CCSPanelRightCtrl::Build() {
    setFixedWidth(kPanelWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    kindGroup_ = new QGroupBox(this);
    auto* kindForm = new QFormLayout(kindGroup_);
    kindForm->setRowWrapPolicy(QFormLayout::WrapLongRows);
    modem_ = new QRadioButton(kindGroup_);
    modem_->setObjectName(QStringLiteral("modem"));
    direct_ = new QRadioButton(kindGroup_);
    direct_->setObjectName(QStringLiteral("direct"));
    // The button group makes checking one kind uncheck the other, although the two sit in a nested
    // row layout.
    auto* kinds = new QButtonGroup(this);
    kinds->addButton(modem_);
    kinds->addButton(direct_);
    auto* kindRow = new QHBoxLayout;
    kindRow->addWidget(direct_);
    kindRow->addWidget(modem_);
    kindRow->addStretch();
    kindForm->addRow(kindRow);
    auto* port = new CPortComboBox(kindGroup_);
    // Every opening of the list reruns RefreshPorts, so ports plugged in after start-up appear.
    port->beforePopup = [this] { RefreshPorts(); };
    port_ = port;
    port_->setObjectName(QStringLiteral("port"));
    port_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Keeps room for about twelve characters however short the current port name is.
    port_->setMinimumContentsLength(12);
    portLabel_ = new QLabel(kindGroup_);
    kindForm->addRow(portLabel_, port_);
    phone_ = AddField(EConnectionField::Phone, "phone");
    modemDelay_ = AddField(EConnectionField::ModemDelay, "modemDelay");
    repeatCount_ = AddField(EConnectionField::RepeatCount, "repeatCount");
    // The label created by AddField and stored in fields_ becomes the row's label; the rows appear
    // in the order phone, modem delay, repeat count.
    for (QLineEdit* field : {phone_, modemDelay_, repeatCount_}) kindForm->addRow(fields_[field].second, field);
    layout->addWidget(kindGroup_);

    netGroup_ = new QGroupBox(this);
    auto* netForm = new QFormLayout(netGroup_);
    netForm->setRowWrapPolicy(QFormLayout::WrapLongRows);
    speed_ = new QComboBox(netGroup_);
    speed_->setObjectName(QStringLiteral("speed"));
    speedLabel_ = new QLabel(netGroup_);
    netForm->addRow(speedLabel_, speed_);
    address_ = AddField(EConnectionField::Address, "address");
    delay_ = AddField(EConnectionField::Delay, "delay");
    for (QLineEdit* field : {address_, delay_}) netForm->addRow(fields_[field].second, field);
    // command may be a member pointer or a lambda; with this as context the connection ends when
    // the panel is destroyed.
    const auto button = [this](const char* name, auto command) {
        auto* b = new QPushButton(netGroup_);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, command);
        return b;
    };
    // A lambda calls Save with its default argument instead of receiving the clicked signal's
    // checked flag as modifiedOnly.
    save_ = button("save", [this] { Save(); });
    read_ = button("read", &CCSPanelRightCtrl::Read);
    defaults_ = button("defaults", &CCSPanelRightCtrl::Defaults);
    scan_ = button("scan", &CCSPanelRightCtrl::Scan);
    auto* buttons = new QGridLayout;
    buttons->addWidget(save_, 0, 0);
    buttons->addWidget(read_, 0, 1);
    // Defaults and Scan each span both columns under the Save and Read pair.
    buttons->addWidget(defaults_, 1, 0, 1, 2);
    buttons->addWidget(scan_, 2, 0, 1, 2);
    netForm->addRow(buttons);
    layout->addWidget(netGroup_);

    // Creates a titled group holding one word-wrapped, mouse-selectable label, appends it to the
    // panel's column and sets both pointers through the references.
    const auto textGroup = [this, layout](QGroupBox*& group, QLabel*& label, const char* name) {
        group = new QGroupBox(this);
        label = new QLabel(group);
        label->setObjectName(QString::fromLatin1(name));
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        (new QVBoxLayout(group))->addWidget(label);
        layout->addWidget(group);
    };
    textGroup(statisticsGroup_, statistics_, "statistics");
    textGroup(currentGroup_, current_, "currentConnection");

    // Filled before the connection below, so selecting the first item added does not run Remark
    // while the fields are still empty.
    FillSpeeds();
    // A speed change only recomputes marks; ShowConfiguration, Defaults and Scan set showing_
    // while they select and call Remark themselves.
    connect(speed_, &QComboBox::currentIndexChanged, this, [this] {
        if (!showing_) Remark();
    });
    // activated fires only on a user choice, so the clear and refill in RefreshPorts never count
    // as choosing a port.
    connect(port_, &QComboBox::activated, this, &CCSPanelRightCtrl::OnPortChosen);
    // Toggling one radio button toggles the other, so watching modem_ alone sees every change of
    // kind.
    connect(modem_, &QRadioButton::toggled, this, &CCSPanelRightCtrl::OnConnectionKind);
}

QLineEdit* CCSPanelRightCtrl::AddField(EConnectionField rule, const char* objectName) {
    auto* field = new QLineEdit(this);
    field->setObjectName(QString::fromLatin1(objectName));
    // The rule's maximum length caps typing, so no text longer than the rule can reach the checks.
    field->setMaxLength(static_cast<int>(ConnectionFieldRule(rule).maxLength));
    // The panel's eventFilter sees this field's focus-out and checks it then.
    field->installEventFilter(this);
    fields_[field] = {rule, new QLabel(this)};
    // While showing_ is set nothing runs. Otherwise the modem delay and repeat count reach the
    // session as they are typed, then every mark is recomputed. The comparisons read modemDelay_
    // and repeatCount_ when the signal fires, after AddField's result has been stored.
    connect(field, &QLineEdit::textChanged, this, [this, field] {
        if (showing_) return;
        if (field == modemDelay_) ApplyModemDelay();
        if (field == repeatCount_) ApplyRepeatCount();
        Remark();
    });
    return field;
}

// Sets every caption again from the text table. The field labels are found through fields_, so
// each label follows its field, and the two text labels are rebuilt as well.
void CCSPanelRightCtrl::ApplyTexts() {
    kindGroup_->setTitle(Text("IDS_CONNECTION_TYPE"));
    modem_->setText(Text("IDS_MODEM"));
    direct_->setText(Text("IDS_SRS_232"));
    portLabel_->setText(Text("IDS_COM_PORT"));
    netGroup_->setTitle(Text("IDS_NETWORK_CONFIG_PARAMETERS"));
    speedLabel_->setText(Text("IDS_EXCHANGE_SPEED"));
    const std::pair<QLineEdit*, const char*> labels[] = {{address_, "IDS_DEVICE_ADDRESS"},
                                                         {delay_, "IDS_DATA_TRANSFER_DELAY"},
                                                         {phone_, "IDS_PHONE_NUMBER"},
                                                         {modemDelay_, "IDS_MODEM_DELAY"},
                                                         {repeatCount_, "IDS_MODEM_REPEAT_COUNT"}};
    for (const auto& [field, key] : labels) fields_[field].second->setText(Text(key));
    save_->setText(Text("IDS_SAVE"));
    read_->setText(Text("IDS_LOAD"));
    defaults_->setText(Text("IDS_BY_DEFAULT"));
    scan_->setText(Text("IDS_SCAN_FOR_DEVICE"));
    statisticsGroup_->setTitle(Text("IDS_NET_STATISTICS"));
    currentGroup_->setTitle(Text("IDS_COMMUNICATION_PARAMETERS"));
    RefreshStatistics();
    OnCurrentDeviceText();
}

// Item text is the baud rate and item data is its index in kSpeedCodeBaudRates, which is the speed
// code: code 0 shows the first rate of the table. findData(speedCode) then finds a code's item,
// and gives -1, which leaves no speed selected, for a code outside the table.
void CCSPanelRightCtrl::FillSpeeds() {
    for (std::size_t code = 0; code < kSpeedCodeBaudRates.size(); ++code)
        speed_->addItem(QString::number(kSpeedCodeBaudRates[code]), static_cast<int>(code));
}

// Rebuilds the list from the serial ports found now while keeping the choice. The port kept is the
// current item's path, or the configured port when there is no current item; ShowConfiguration
// clears the choice to force the configured one.
void CCSPanelRightCtrl::RefreshPorts() {
    const QString configured = ToQString(GetConfiguration()->com_port);
    const QString chosen = port_->currentIndex() >= 0 ? port_->currentData().toString() : configured;
    port_->clear();
    for (const SSerialPortEntry& entry : ListSerialPorts()) {
        port_->addItem(PortItemText(entry), ToQString(entry.path));
        const int item = port_->count() - 1;
        QStringList tip;
        for (const std::string& name : entry.stableNames) tip << ToQString(name);
        // A port the user may not open stays in the list with a warning icon, and its tooltip gets
        // the permission message.
        if (!entry.permitted) {
            port_->setItemIcon(item, style()->standardIcon(QStyle::SP_MessageBoxWarning));
            tip << ToQString(FormatText(Tr("IDS_CONSOLE_PORT_PERMISSION"), entry.path));
        }
        // The tooltip holds one line per stable name, then the permission message when there is
        // one.
        if (!tip.isEmpty()) port_->setItemData(item, tip.join(QLatin1Char('\n')), Qt::ToolTipRole);
    }
    // A port that is not listed (a pseudo-terminal, a name from another computer) stays choosable.
    for (const QString& name : {configured, chosen})
        if (!name.isEmpty() && port_->findData(name) < 0) port_->addItem(name, name);
    // Selects the kept port, which was added above if the scan did not list it.
    port_->setCurrentIndex(port_->findData(chosen));
}

// showing_ stays set while the fields are filled, so no handler applies values or marks on the
// way; Remark then runs once on the complete set.
void CCSPanelRightCtrl::ShowConfiguration() {
    const CConfigurationData& c = *GetConfiguration();
    const SConnectionFields shown = ConnectionFieldsOf(c);
    showing_ = true;
    speed_->setCurrentIndex(speed_->findData(shown.speedCode));
    // Clearing the choice makes RefreshPorts keep the configured port rather than the one shown
    // before.
    port_->setCurrentIndex(-1);
    RefreshPorts();
    (c.connection_type == 1 ? direct_ : modem_)->setChecked(true);
    KeepChosenKindTabStop();
    address_->setText(ToQString(shown.address));
    delay_->setText(ToQString(shown.delay));
    phone_->setText(ToQString(shown.phone));
    modemDelay_->setText(ToQString(shown.modemDelay));
    repeatCount_->setText(ToQString(shown.repeatCount));
    // Called explicitly because setChecked on a button already checked emits no toggle; with
    // showing_ set it skips the stop request.
    OnConnectionKind();
    showing_ = false;
    Remark();
}

// Copies the shown values into the configuration without touching the session. The network fields
// go through NetParametersOf and the modem numbers through FieldNumber.
void CCSPanelRightCtrl::StoreConfiguration() {
    CConfigurationData& c = *GetConfiguration();
    const SConnectionFields shown = Shown();
    const SNetParameters net = NetParametersOf(shown);
    c.connection_type = Direct() ? 1 : 0;
    // With no current item in the list the configured port stays as it is.
    if (port_->currentIndex() >= 0) c.com_port = ToUtf8(port_->currentData().toString());
    c.port_speed = static_cast<std::int32_t>(net.speedCode);
    c.device_address = net.deviceAddress;
    c.call_delay = net.responseDelay;
    c.phone_number = shown.phone;
    c.modem_delay = FieldNumber(shown.modemDelay);
    c.modem_repeat_count = FieldNumber(shown.repeatCount);
}

// For a direct connection only the kind is stored and the modem values keep their configured ones.
// Over a modem the phone, delay and count typed are stored, and Remark recomputes the marks
// against them.
void CCSPanelRightCtrl::TakeConnectionChoice() {
    CConfigurationData& c = *GetConfiguration();
    c.connection_type = Direct() ? 1 : 0;
    if (Direct()) return;
    c.phone_number = ToUtf8(phone_->text());
    c.modem_delay = FieldNumber(ToUtf8(modemDelay_->text()));
    c.modem_repeat_count = FieldNumber(ToUtf8(repeatCount_->text()));
    Remark();
}

bool CCSPanelRightCtrl::Direct() const { return direct_->isChecked(); }

// Order in the result: speed code, address, delay, phone, modem delay, repeat count. All are the
// typed text except the speed, which is the current item's data and reads 0 when no item is
// selected.
SConnectionFields CCSPanelRightCtrl::Shown() const {
    return {speed_->currentData().toInt(), ToUtf8(address_->text()),    ToUtf8(delay_->text()),
            ToUtf8(phone_->text()),        ToUtf8(modemDelay_->text()), ToUtf8(repeatCount_->text())};
}

void CCSPanelRightCtrl::OnConnectionKind() {
    const bool modem = modem_->isChecked();
    // The modem is dialled when the connection starts: a running direct connection stops first.
    if (modem && !showing_ && GetConfiguration()->ConnectionStarted && !phone_->isEnabled())
        Q_EMIT StopConnectionRequested();
    for (QLineEdit* field : {phone_, modemDelay_, repeatCount_}) {
        field->setEnabled(modem);
        field->setVisible(modem);
        fields_[field].second->setVisible(modem);
    }
    // Over a modem the speed is fixed; Save then keeps the configured speed code.
    speed_->setEnabled(!modem);
    scan_->setEnabled(!modem);
    KeepChosenKindTabStop();
}

// Tab stops at the chosen connection kind only, from either side (the arrows move to the other):
// otherwise Tab from above landed on the kind not chosen, where Space would change the connection.
void CCSPanelRightCtrl::KeepChosenKindTabStop() {
    for (QRadioButton* kind : {modem_, direct_}) kind->setFocusPolicy(kind->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
}

// An empty path or the configured one changes nothing. A new path is stored; when a connection
// runs, the port is reopened with the polling paused and, over a modem with a phone number,
// dialled in the window.
void CCSPanelRightCtrl::OnPortChosen() {
    CConfigurationData& c = *GetConfiguration();
    const std::string name = ToUtf8(port_->currentData().toString());
    if (name.empty() || name == c.com_port) return;
    c.com_port = name;
    if (!c.ConnectionStarted) return;
    const CPollingPause pause;
    OpenAndApply(EDial::Window);
}

void CCSPanelRightCtrl::OpenAndApply(EDial dial) {
    // A request still queued from before must not reach the line between the opening of the port
    // and the dial: over a modem not yet called the session would dial for it, and the window's
    // dial would then hang that call up and dial again.
    std::optional<CPollingPause> pause;
    if (dial == EDial::Window) pause.emplace();
    // The true asks for the link to be set up with the speed, as the withSpeed argument of
    // ApplySettings does.
    SLinkConfiguration link = LinkConfigurationOf(*GetConfiguration(), true);
    link.changePort = true;
    // Opening and setting up the port exchanges nothing with the device; a dial does, and runs
    // on a worker.
    ConfigureLink(*GetModBusHelper(), link);
    Dial(dial);
}

// Does nothing while the session's port is closed; otherwise reconfigures the link, with or
// without the speed, then dials as asked.
void CCSPanelRightCtrl::ApplySettings(bool withSpeed, EDial dial) {
    CModBusHelper& session = *GetModBusHelper();
    if (!session.IsPortOpen()) return;
    ConfigureLink(session, LinkConfigurationOf(*GetConfiguration(), withSpeed));
    Dial(dial);
}

void CCSPanelRightCtrl::Dial(EDial dial) {
    const CConfigurationData& c = *GetConfiguration();
    // Dials only with a dial mode other than None, over a modem and with a phone number.
    if (dial == EDial::None || c.connection_type == 1 || c.phone_number.empty()) return;
    // Background queues the dial for the polling queue and returns at once; Window blocks in the
    // modal connect dialog.
    if (dial == EDial::Background) {
        GetPollingQueue()->Post(MakeDeviceRequest<EDeviceRequestType::ModemDial>(c.device_address, c.phone_number));
        return;
    }
    CModemConnectDlg dialog(*GetModBusHelper(), c.phone_number, window());
    dialog.RunModal(true);
    // A dial that did not connect asks for the whole connection to stop.
    if (!dialog.Connected()) Q_EMIT StopConnectionRequested();
}

// Takes the network fields into the configuration at once and keeps the previous values in before.
// Without a running connection it stops there. With one, it writes the block when NetWriteNeeded
// says so and the port is open, restores before when the outcome is Undone, and then reapplies the
// link with the speed.
void CCSPanelRightCtrl::Save(bool /*modifiedOnly*/) {
    CConfigurationData& c = *GetConfiguration();
    CModBusHelper& session = *GetModBusHelper();
    const SNetParameters before{static_cast<std::uint32_t>(c.port_speed), c.device_address, c.call_delay};
    const ConnectionMode mode = c.connection_type == 1 ? ConnectionMode::Direct : ConnectionMode::Modem;
    SNetParameters after = NetParametersOf(Shown());
    // Disabled speed means the modem is chosen on screen; the configured speed then stands unless
    // the configuration is still direct. For example, with connection_type 1 and the modem checked
    // before the start, the speed shown is used.
    if (!speed_->isEnabled() && mode != ConnectionMode::Direct) after.speedCode = before.speedCode;
    c.port_speed = static_cast<std::int32_t>(after.speedCode);
    c.device_address = after.deviceAddress;
    c.call_delay = after.responseDelay;
    const bool addressChanged = after.deviceAddress != before.deviceAddress;

    if (!c.ConnectionStarted) {
        // Nothing is written; the first answer after the next start reads the whole device.
        if (addressChanged) PostNotify(mainWindow_, WM_DEVICE_ADDRESS, after.deviceAddress, 0);
        Remark();
        return;
    }
    // The write is addressed to before.deviceAddress, the address the device has until the new
    // block takes effect.
    if (NetWriteNeeded(before, after, c.NetParamsCopyValid, mode) && session.IsPortOpen()) {
        CLongRunDlg dialog(std::make_unique<CDeviceOperation>(
                               session, MakeDeviceRequest<EDeviceRequestType::WriteNetParameters>(before.deviceAddress, after)),
                           window());
        dialog.RunModal(true);
        // The cast matches the CDeviceOperation handed to the dialog above.
        const SDeviceRequest& request = static_cast<CDeviceOperation&>(dialog.Operation()).Request();
        const ENetWriteOutcome outcome =
            NetWriteOutcome(dialog.Cancelled(), request.failed, request.busError, request.modemError);
        // Only a complete write makes the device copy valid.
        if (outcome == ENetWriteOutcome::Complete) c.NetParamsCopyValid = true;
        // An undone write puts the previous speed, address and delay back; a failure message is
        // shown only when the user did not cancel.
        if (outcome == ENetWriteOutcome::Undone) {
            c.port_speed = static_cast<std::int32_t>(before.speedCode);
            c.device_address = before.deviceAddress;
            c.call_delay = before.responseDelay;
            if (!dialog.Cancelled()) ShowDeviceFailure(this, request.busError, request.modemError);
        } else if (addressChanged) {
            PostNotify(mainWindow_, WM_DEVICE_ADDRESS, after.deviceAddress, 0);
        }
    }
    // The configuration holds the speed the device has now: the new one, or the old one again.
    if (session.IsPortOpen()) {
        // With the port open the link is reconfigured in place; otherwise com_port is opened
        // first. No dial in either case.
        ApplySettings(true, EDial::None);
    } else {
        OpenAndApply(EDial::None);
    }
    Remark();
}

void CCSPanelRightCtrl::Read() {
    CConfigurationData& c = *GetConfiguration();
    // Reads at the configured address in a window over this one; an empty result, from failure or
    // cancelling, changes nothing.
    const auto net = ReadFromDevice<EDeviceRequestType::ReadNetParameters>(c.device_address, window());
    if (!net) return;
    // The PC's port keeps its settings: reading changes the copy, not the link.
    c.port_speed = static_cast<std::int32_t>(net->speedCode);
    c.device_address = net->deviceAddress;
    c.call_delay = net->responseDelay;
    // The values just read are the device copy, so it becomes valid.
    c.NetParamsCopyValid = true;
    // Refills every field, the port and modem ones included, and recomputes the marks.
    ShowConfiguration();
}

// Only the speed, address and delay take the default values; kind, port and modem fields stay. The
// configuration is not touched, so Remark marks each field that now differs from it.
void CCSPanelRightCtrl::Defaults() {
    const SConnectionFields defaults;
    showing_ = true;
    speed_->setCurrentIndex(speed_->findData(defaults.speedCode));
    address_->setText(ToQString(defaults.address));
    delay_->setText(ToQString(defaults.delay));
    showing_ = false;
    Remark();
}

void CCSPanelRightCtrl::Scan() {
    // Runs only for a direct connection; over a modem the button is disabled as well.
    if (!Direct()) return;
    CConfigurationData& c = *GetConfiguration();
    CLongRunDlg dialog(std::make_unique<CScanForDeviceOperation>(*GetModBusHelper(), SpeedScanPlanOf(c)), window());
    const bool completed = dialog.RunModal(true);
    // The scan puts the line back as it was when the device did not answer or it was cancelled.
    const SScanResult& result = static_cast<CScanForDeviceOperation&>(dialog.Operation()).Result();
    // A result found with a negative speed code counts as not found. The message appears only when
    // RunModal returned true.
    if (!result.found || result.speedCode < 0) {
        if (completed) QMessageBox::information(this, Text("IDS_MAINFORM_CAPTION"), Text("IDS_CONSOLE_DEVICE_NOT_FOUND"));
        return;
    }
    // Only the speed is taken: stored, shown without running the speed handler, then marks and the
    // current connection text refresh.
    c.port_speed = result.speedCode;
    showing_ = true;
    speed_->setCurrentIndex(speed_->findData(result.speedCode));
    showing_ = false;
    Remark();
    OnCurrentDeviceText();
}

// Applies a typed modem delay at once when the field is visible and its text passes the rule, so a
// half-typed invalid value is never applied. The session is given the new delay with the
// configured one before the configuration changes, so it still receives the previous value.
void CCSPanelRightCtrl::ApplyModemDelay() {
    if (!modemDelay_->isVisible() || FieldCheckFailure(ConnectionFieldRule(EConnectionField::ModemDelay).check,
                                                       ToUtf8(modemDelay_->text())))
        return;
    CConfigurationData& c = *GetConfiguration();
    const std::uint16_t delay = FieldNumber(ToUtf8(modemDelay_->text()));
    GetModBusHelper()->QueueReadTimeoutChange(delay, c.modem_delay);
    c.modem_delay = delay;
}

// Applies a typed repeat count at once when the field is visible and its text passes the rule;
// invalid text leaves the session and the configuration unchanged.
void CCSPanelRightCtrl::ApplyRepeatCount() {
    if (!repeatCount_->isVisible() || FieldCheckFailure(ConnectionFieldRule(EConnectionField::RepeatCount).check,
                                                        ToUtf8(repeatCount_->text())))
        return;
    CConfigurationData& c = *GetConfiguration();
    const std::uint16_t count = FieldNumber(ToUtf8(repeatCount_->text()));
    GetModBusHelper()->QueueRetryCount(count);
    c.modem_repeat_count = count;
}

// Shows a tip at the field with the rule's failure text; a value that passes shows nothing.
void CCSPanelRightCtrl::CheckField(QLineEdit& field, EConnectionField rule) {
    const auto failure = FieldCheckFailure(ConnectionFieldRule(rule).check, ToUtf8(field.text()));
    if (!failure) return;
    ShowFieldTip(field, Text(kFieldCheckTitleKey), ToQString(*failure));
}

// Only the focus-out of a visible field listed in fields_ schedules a check, so hidden modem
// fields are skipped; any other widget casts to null and is not found. The event always goes on to
// the base filter.
bool CCSPanelRightCtrl::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        auto* field = qobject_cast<QLineEdit*>(watched);
        const auto found = fields_.find(field);
        // After the focus has moved: a tip shown during the move would be hidden by it.
        if (found != fields_.end() && field->isVisible())
            QTimer::singleShot(0, field, [this, field, rule = found->second.first] { CheckField(*field, rule); });
    }
    return QWidget::eventFilter(watched, event);
}

// Compares the shown values with the configuration through ConnectionMarks and sets or clears the
// modified mark of each of the six fields.
void CCSPanelRightCtrl::Remark() {
    const SConnectionMarks marks = ConnectionMarks(Shown(), *GetConfiguration());
    const std::pair<QWidget*, bool> fields[] = {{speed_, marks.speed},          {address_, marks.address},
                                                {delay_, marks.delay},          {phone_, marks.phone},
                                                {modemDelay_, marks.modemDelay}, {repeatCount_, marks.repeatCount}};
    for (const auto& [field, marked] : fields) SetModifiedMark(*field, marked);
}

void CCSPanelRightCtrl::RefreshStatistics() {
    // Formats the session's counters into the statistics label, on each timer tick and on demand.
    statistics_->setText(ToQString(StatisticsText(GetModBusHelper()->GetStatistics())));
}

void CCSPanelRightCtrl::OnCurrentDeviceText() { current_->setText(ToQString(CurrentConnectionText(*GetConfiguration()))); }

// Counters are refreshed before the groups appear, so no stale numbers show.
void CCSPanelRightCtrl::OnConnectionStarted() {
    RefreshStatistics();
    statisticsGroup_->setVisible(true);
    currentGroup_->setVisible(true);
}

// Hides both groups; the timer keeps refreshing the hidden statistics label.
void CCSPanelRightCtrl::OnConnectionStopped() {
    statisticsGroup_->setVisible(false);
    currentGroup_->setVisible(false);
}

}  // namespace trv::ui
