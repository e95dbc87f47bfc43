/*
 * Builds the current-inputs page around a CCurrentInputsModel shown in a CListCtrlEx with
 * per-column editors, and keeps three things in step: the model's four rows, the configuration's
 * device copy (currentChannels with CurrentParamsCopyValid) and the row marks. Read and Save run
 * device requests against the page's window and, only on success, store the rows as the device
 * copy. Defaults and ShowConfiguration replace only the model's rows. Each of these ends in
 * Remark, which compares every row with its copy through CurrentInputMark. A cell commit re-marks
 * its row through RowCommitted. Adjust asks first and shows the device's answer in a label that a
 * single-shot timer hides.
 */
#include "ui/configurator/current_inputs_page.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "device_image/image_fields.h"
#include "editing/current_input_fields.h"
#include "protocol/adjustment_text.h"
#include "settings/configuration.h"
#include "ui/configurator/adjust_warning_dialog.h"
#include "ui/configurator/current_inputs_model.h"
#include "ui/shell/texts.h"
#include "ui/widgets/device_request_window.h"
#include "ui/widgets/list_editors.h"

namespace trv::ui {

CCSPanelTopCtrl::CCSPanelTopCtrl(QWidget* parent)
    : CConfiguratorPage(parent),
      model_(new CCurrentInputsModel(this)),
      table_(new CListCtrlEx(this)),
      read_(new QPushButton(this)),
      save_(new QPushButton(this)),
      defaults_(new QPushButton(this)),
      adjust_(new QPushButton(this)),
      result_(new QLabel(this)),
      resultTimer_(new QTimer(this)) {
    setObjectName(QStringLiteral("currentInputsPage"));
    table_->setObjectName(QStringLiteral("currentInputs"));
    table_->setModel(model_);
    table_->verticalHeader()->hide();
    // The physical values take the room the short columns leave (their Russian titles are long).
    for (const int column : {CCurrentInputsModel::Number, CCurrentInputsModel::Range, CCurrentInputsModel::Filter})
        table_->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    for (const int column : {CCurrentInputsModel::MinPhysical, CCurrentInputsModel::MaxPhysical})
        table_->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Stretch);
    table_->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The combo lists one entry per kMeterRangeKeys key, with the key's index as its value, so the
    // model receives an index into kMeterRangeKeys. The texts are looked up when the lambda is
    // called, so they follow the language in force at that moment.
    table_->SetColumnEditor(CCurrentInputsModel::Range, new CComboEditor(
                                                            [](const QModelIndex&) {
                                                                std::vector<SComboItem> items;
                                                                for (std::size_t v = 0; v < kMeterRangeKeys.size(); ++v)
                                                                    items.push_back({Text(kMeterRangeKeys[v]), static_cast<int>(v)});
                                                                return items;
                                                            },
                                                            table_));
    // Only digits are accepted, at most kFilterMaxChars of them. An empty text also matches the
    // pattern, so what an empty commit means is up to the model's setData.
    table_->SetColumnEditor(CCurrentInputsModel::Filter,
                            new CLineEditor({.maxLength = kFilterMaxChars, .pattern = QStringLiteral("\\d*"), .inputMask = {}},
                                            table_));
    // One editor with no length limit and no pattern serves both physical columns, so any text
    // reaches the model and the model's setData decides whether it is taken.
    auto* physical = new CLineEditor({.maxLength = 0, .pattern = {}, .inputMask = {}}, table_);
    table_->SetColumnEditor(CCurrentInputsModel::MinPhysical, physical);
    table_->SetColumnEditor(CCurrentInputsModel::MaxPhysical, physical);
    // A commit re-marks only its own row; the other rows keep their marks.
    connect(model_, &CCurrentInputsModel::RowCommitted, this, &CCSPanelTopCtrl::RemarkRow);

    const std::pair<QPushButton*, const char*> buttons[] = {
        {read_, "read"}, {save_, "save"}, {defaults_, "defaults"}, {adjust_, "adjust"}};
    for (const auto& [button, name] : buttons) button->setObjectName(QString::fromLatin1(name));
    connect(read_, &QPushButton::clicked, this, &CCSPanelTopCtrl::Read);
    // The lambda keeps clicked's checked argument from reaching Save's bool parameter, which is
    // always given false here.
    connect(save_, &QPushButton::clicked, this, [this] { Save(false); });
    connect(defaults_, &QPushButton::clicked, this, &CCSPanelTopCtrl::Defaults);
    connect(adjust_, &QPushButton::clicked, this, &CCSPanelTopCtrl::Adjust);

    result_->setObjectName(QStringLiteral("adjustmentResult"));
    result_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    result_->hide();
    // The label hides once, kResultShownMs after the last start; Adjust restarts the timer, so a
    // new result gets the full time.
    resultTimer_->setSingleShot(true);
    resultTimer_->setInterval(kResultShownMs);
    connect(resultTimer_, &QTimer::timeout, result_, &QLabel::hide);

    // Read, Save and Defaults sit on the left and Adjust on the right of the stretch. The final
    // stretch of the outer layout keeps the table and buttons at the top of a taller page.
    auto* row = new QHBoxLayout;
    for (QPushButton* button : {read_, save_, defaults_}) row->addWidget(button);
    row->addStretch(1);
    row->addWidget(adjust_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    layout->addLayout(row);
    layout->addWidget(result_);
    layout->addStretch(1);

    ApplyTexts();
    // At start-up every row is marked: nothing is known of the device yet.
    for (int r = 0; r < kCurrentInputCount; ++r) model_->MarkRow(r, true);
    // ShowConfiguration ends in Remark, which hands each row's present mark (all set just above)
    // to CurrentInputMark together with the copy and its validity flag.
    ShowConfiguration();
}

void CCSPanelTopCtrl::ApplyTexts() {
    model_->ApplyTexts();
    read_->setText(Text("IDS_LOAD"));
    save_->setText(Text("IDS_SAVE"));
    defaults_->setText(Text("IDS_BY_DEFAULT"));
    adjust_->setText(Text("IDS_ADJUST"));
}

void CCSPanelTopCtrl::SetResultShownMs(int ms) { resultTimer_->setInterval(ms); }

// Copies only as many channels as both the array and the configuration hold. Rows the
// configuration lacks stay value-initialised; with two stored channels, for example, rows 2 and 3
// are defaults.
void CCSPanelTopCtrl::ShowConfiguration() {
    const CConfigurationData& c = *GetConfiguration();
    CCurrentInputsModel::Inputs rows{};
    for (std::size_t k = 0; k < rows.size() && k < c.currentChannels.size(); ++k) rows[k] = c.currentChannels[k];
    model_->SetRows(rows);
    Remark();
}

// Replaces the whole vector, so afterwards currentChannels holds exactly the model's four rows
// whatever its size was. RemarkRow compares against this same vector.
void CCSPanelTopCtrl::StoreConfiguration() {
    const auto& rows = model_->Rows();
    GetConfiguration()->currentChannels.assign(rows.begin(), rows.end());
}

// A row beyond the stored channels is compared with a default-constructed channel. The new mark
// comes from CurrentInputMark, given the row, that copy, the copy's validity and the row's present
// mark.
void CCSPanelTopCtrl::RemarkRow(int row) {
    const CConfigurationData& c = *GetConfiguration();
    const auto k = static_cast<std::size_t>(row);
    const CCurrentChannelData copy = k < c.currentChannels.size() ? c.currentChannels[k] : CCurrentChannelData();
    model_->MarkRow(row, CurrentInputMark(model_->Rows()[k], copy, c.CurrentParamsCopyValid, model_->RowMarked(row)));
}

void CCSPanelTopCtrl::Remark() {
    for (int row = 0; row < kCurrentInputCount; ++row) RemarkRow(row);
}

// When ReadFromDevice yields nothing, the page and the configuration are left as they were.
// Otherwise the converted records become both the configuration's rows and its valid copy, so
// Remark compares each row with exactly what was read.
void CCSPanelTopCtrl::Read() {
    const auto inputs =
        ReadFromDevice<EDeviceRequestType::ReadCurrentChannelParameters>(GetConfiguration()->device_address, window());
    if (!inputs) return;
    CConfigurationData& c = *GetConfiguration();
    CCurrentInputsModel::Inputs rows{};
    for (std::size_t k = 0; k < rows.size(); ++k) rows[k] = CurrentInputDataOf((*inputs)[k]);
    c.currentChannels.assign(rows.begin(), rows.end());
    c.CurrentParamsCopyValid = true;
    model_->SetRows(rows);
    Remark();
}

// An open editor is ended before the rows are read, so its cell is settled first. The rows become
// the device copy only after the request succeeds; on failure the configuration and the marks stay
// unchanged.
void CCSPanelTopCtrl::Save(bool) {
    table_->EndEditing(true);
    CurrentInputRecords records{};
    const auto& rows = model_->Rows();
    for (std::size_t k = 0; k < records.size(); ++k) records[k] = CurrentInputRecordOf(rows[k]);
    CConfigurationData& c = *GetConfiguration();
    if (!RunDeviceRequest(MakeDeviceRequest<EDeviceRequestType::WriteCurrentChannelParameters>(c.device_address, records),
                          window()))
        return;
    c.currentChannels.assign(rows.begin(), rows.end());
    c.CurrentParamsCopyValid = true;
    Remark();
}

// Only the model changes; the configuration keeps its copy, so Remark then marks each row that
// differs from it.
void CCSPanelTopCtrl::Defaults() {
    table_->EndEditing(false);
    model_->SetRows(CCurrentInputsModel::Inputs{});
    Remark();
}

// The warning runs modally, and the adjust request goes out only when it was confirmed. The label
// is shown only when a result came back, and restarting the timer gives each result the full
// display time.
void CCSPanelTopCtrl::Adjust() {
    CAdjustWarningDlg warning(window());
    warning.exec();
    if (!warning.Confirmed()) return;
    const auto result =
        ReadFromDevice<EDeviceRequestType::AdjustCurrentChannels>(GetConfiguration()->device_address, window());
    if (!result) return;
    result_->setText(ToQString(AdjustmentResultText(*result)));
    result_->show();
    resultTimer_->start();
}

}  // namespace trv::ui
