/*
 * Builds the channel page: a table view over the channel model, with an editor per column, check
 * boxes in two headers, three buttons and a row menu. Every read and write ends in RunChannels. It
 * makes a channel operation for the configured device address and runs it in the channel progress
 * dialog. For each channel that succeeded it stores the value as the configuration's device copy
 * and shows it in the row again. ShowConfiguration and StoreConfiguration move rows between the
 * model and the process-wide configuration. Row copy and paste use a private optional channel;
 * text copy and paste use the system clipboard.
 */
#include "ui/configurator/channels_page.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "device_image/image_fields.h"
#include "link/modbus_helper.h"
#include "operations/process_channels_operation.h"
#include "settings/configuration.h"
#include "ui/configurator/channel_table_model.h"
#include "ui/shell/texts.h"
#include "ui/widgets/device_request_window.h"
#include "ui/widgets/list_editors.h"
#include "ui/widgets/process_channels_dialog.h"

namespace trv::ui {
namespace {

using C = EChannelColumn;

// What each text column lets the user type.
struct SColumnEditor {
    C column;
    SLineEditorKind kind;
};

// The text columns' editors: a maximum length and a pattern of the characters allowed; the
// register address sets no length or pattern, only the hex mask.
const SColumnEditor kLineEditors[] = {
    {C::Name, {kChannelNameMaxLength, QStringLiteral("[ -~]*"), {}}},
    {C::Address, {5, QStringLiteral("[0-9]*"), {}}},
    {C::Timeout, {6, QStringLiteral("[0-9]*"), {}}},
    {C::Decimals, {3, QStringLiteral("-?[0-9]*"), {}}},
    {C::Threshold, {16, QStringLiteral("-?[0-9]*\\.?[0-9]*"), {}}},
    {C::RegisterAddress, {0, {}, kHexFieldMask}},
    {C::Chain, {4, QStringLiteral("-?[0-9]*"), {}}},
    {C::Hash, {8, QStringLiteral("[A-Za-z0-9 ./_-]*"), {}}},
    {C::Index, {6, QStringLiteral("-?[0-9]*"), {}}},
};

// Turns the core's choices into combo items, each showing the text ChannelChoiceText gives for the
// column and carrying the choice's value.
std::vector<SComboItem> ComboItems(const std::vector<SChannelChoice>& choices, C column) {
    std::vector<SComboItem> items;
    for (const SChannelChoice& choice : choices) items.push_back({ToQString(ChannelChoiceText(choice, column)), choice.value});
    return items;
}

// Rows 0 to 63 in order, the row list of the whole-table commands.
std::vector<int> AllRows() {
    std::vector<int> rows(kChannelCount);
    for (int row = 0; row < kChannelCount; ++row) rows[static_cast<std::size_t>(row)] = row;
    return rows;
}

}  // namespace

CConfiguratorSettingsCtrl::CConfiguratorSettingsCtrl(QWidget* parent)
    : CConfiguratorPage(parent), model_(new CChannelTableModel(this)), table_(new CListCtrlEx(this)) {
    setObjectName(QStringLiteral("channelsPage"));
    Build();
    ApplyTexts();
}

void CConfiguratorSettingsCtrl::Build() {
    table_->setObjectName(QStringLiteral("channelTable"));
    table_->setModel(model_);
    table_->setWordWrap(false);
    // Rows are the font's height plus 8 pixels tall.
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 8);
    for (const SColumnEditor& editor : kLineEditors) {
        table_->SetColumnEditor(static_cast<int>(editor.column), new CLineEditor(editor.kind, table_));
    }
    for (int column = 0; column < kChannelColumnCount; ++column) {
        const auto c = static_cast<C>(column);
        if (!IsChoiceColumn(c)) continue;
        // The list is built whenever the editor asks for it, so the protocol column offers the
        // entries of the model's current mode at that moment.
        auto items = [this, c](const QModelIndex&) {
            return ComboItems(c == C::Protocol ? ProtocolChoices(model_->Mode()) : ChannelChoices(c), c);
        };
        table_->SetColumnEditor(column, new CComboEditor(items, table_));
    }
    // Both header checks start unchecked; clicking one sets that flag in every row through
    // SetAllChecks.
    table_->SetHeaderChecks({{static_cast<int>(C::Number), false}, {static_cast<int>(C::Archiving), false}});
    connect(table_, &CListCtrlEx::HeaderCheckClicked, this,
            [this](int column, bool checked) { model_->SetAllChecks(static_cast<C>(column), checked); });
    table_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table_, &QWidget::customContextMenuRequested, this, &CConfiguratorSettingsCtrl::ShowMenu);

    save_ = new QPushButton(this);
    read_ = new QPushButton(this);
    defaults_ = new QPushButton(this);
    save_->setObjectName(QStringLiteral("channelsSave"));
    read_->setObjectName(QStringLiteral("channelsRead"));
    defaults_->setObjectName(QStringLiteral("channelsDefaults"));
    // The Save button always writes every row, not only the marked ones.
    connect(save_, &QPushButton::clicked, this, [this] { Save(false); });
    connect(read_, &QPushButton::clicked, this, &CConfiguratorSettingsCtrl::Read);
    connect(defaults_, &QPushButton::clicked, this, &CConfiguratorSettingsCtrl::Defaults);

    menu_ = new QMenu(this);
    // Read and Save act on the selected rows. Copy, paste and text paste also need the clicked
    // row, so ShowMenu connects them each time the menu opens.
    readAction_ = menu_->addAction(QString(), this, [this] { ReadChannels(SelectedRows()); });
    saveAction_ = menu_->addAction(QString(), this, [this] { WriteChannels(SelectedRows()); });
    menu_->addSeparator();
    copyAction_ = menu_->addAction(QString());
    pasteAction_ = menu_->addAction(QString());
    menu_->addSeparator();
    copyTextAction_ = menu_->addAction(QString(), this, [this] { CopyRowsAsText(SelectedRows()); });
    pasteTextAction_ = menu_->addAction(QString());

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(save_);
    buttons->addWidget(read_);
    buttons->addWidget(defaults_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_, 1);
    layout->addLayout(buttons);
}

// A click outside any row shows no menu. Copy and paste are enabled only when at most one row is
// selected, and paste also needs a copied row. The three connections last only while exec runs and
// are removed after it, so a later menu does not also run the handlers for earlier rows.
void CConfiguratorSettingsCtrl::ShowMenu(const QPoint& at) {
    const int row = table_->indexAt(at).row();
    if (row < 0) return;
    const bool one = SelectedRows().size() <= 1;
    copyAction_->setEnabled(one);
    pasteAction_->setEnabled(one && clipboard_.has_value());
    // The row under the mouse is the one copied or pasted onto.
    const auto copy = connect(copyAction_, &QAction::triggered, this, [this, row] { CopyRow(row); });
    const auto paste = connect(pasteAction_, &QAction::triggered, this, [this, row] { PasteRow(row); });
    const auto pasteText = connect(pasteTextAction_, &QAction::triggered, this, [this, row] { PasteText(row); });
    menu_->exec(table_->viewport()->mapToGlobal(at));
    disconnect(copy);
    disconnect(paste);
    disconnect(pasteText);
}

std::vector<int> CConfiguratorSettingsCtrl::SelectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : table_->selectionModel()->selectedRows()) rows.push_back(index.row());
    // The selection model lists the rows in selection order; sorting gives ascending row numbers.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CConfiguratorSettingsCtrl::Read() { ReadChannels(AllRows()); }

// With modifiedOnly only the marked rows are written; when none is marked RunChannels returns at
// once and no dialog opens.
void CConfiguratorSettingsCtrl::Save(bool modifiedOnly) {
    if (!modifiedOnly) {
        WriteChannels(AllRows());
        return;
    }
    std::vector<int> marked;
    for (int row = 0; row < kChannelCount; ++row) {
        if (model_->Marked(row)) marked.push_back(row);
    }
    WriteChannels(marked);
}

void CConfiguratorSettingsCtrl::ReadChannels(const std::vector<int>& rows) {
    // The row numbers 0-63 are the channel numbers asked for.
    std::vector<std::uint16_t> channels(rows.begin(), rows.end());
    // The lambda captures channels by reference; RunChannels calls it before ReadChannels returns,
    // so the vector is still alive.
    RunChannels(rows, [&channels](CModBusHelper& session, std::uint8_t slave) {
        return std::make_unique<CProcessArciveChannelsOperation>(session, slave, channels);
    });
}

void CConfiguratorSettingsCtrl::WriteChannels(const std::vector<int>& rows) {
    std::vector<SIndividualArchiveParameters> records;
    for (const int row : rows) {
        // Each record comes from the core's ChannelRecordOf and gets its row as the channel
        // number.
        records.push_back(ChannelRecordOf(model_->Channel(row)));
        records.back().channelNumber = static_cast<std::uint16_t>(row);
    }
    RunChannels(rows, [&records](CModBusHelper& session, std::uint8_t slave) {
        return std::make_unique<CProcessArciveChannelsOperation>(session, slave, records);
    });
}

// An empty row list does nothing. Otherwise an open cell edit is committed first, so a write sends
// it too. The device address is cast to 8 bits as the slave number.
void CConfiguratorSettingsCtrl::RunChannels(const std::vector<int>& rows, const MakeOperation& make) {
    if (rows.empty()) return;
    table_->EndEditing(true);
    CConfigurationData& configuration = *GetConfiguration();
    CProcessChannelsDlg dialog(make(*GetModBusHelper(), static_cast<std::uint8_t>(configuration.device_address)),
                               window());
    // A cancelled or stopped run changes no row.
    if (!dialog.RunModal(true)) return;
    const CProcessArciveChannelsOperation& operation = dialog.Channels();
    // Operation entries line up with rows by position: entry i is rows[i]. Failed entries are
    // skipped, so their rows keep their values and marks.
    for (std::size_t entry = 0; entry < rows.size(); ++entry) {
        if (!operation.Succeeded()[entry]) continue;
        // What was read, or what was written, is now the device copy.
        const auto row = static_cast<std::size_t>(rows[entry]);
        // A write makes the row's current values the copy; a read converts the record read.
        // Setting ChannelCopyValid lets Remark compare against the copy, and SetChannel then
        // re-marks the row against the copy just stored.
        configuration.channels[row] =
            operation.Writing() ? model_->Channel(rows[entry]) : ChannelDataOf(operation.Records()[entry]);
        configuration.ChannelCopyValid[row] = true;
        model_->SetChannel(rows[entry], configuration.channels[row]);
    }
    table_->resizeColumnsToContents();
    // A failure is reported once, after the channels that succeeded have been stored.
    if (operation.Failed()) ShowDeviceFailure(this, operation.Outcome().bus, operation.Outcome().modem);
}

void CConfiguratorSettingsCtrl::Defaults() {
    // An open edit is discarded, then every row gets its default channel; nothing is sent to the
    // device.
    table_->EndEditing(false);
    for (int row = 0; row < kChannelCount; ++row) model_->SetChannel(row, DefaultChannel(row));
}

void CConfiguratorSettingsCtrl::ShowConfiguration() {
    table_->EndEditing(false);
    const CConfigurationData& configuration = *GetConfiguration();
    // SetMode rather than ApplyMode, so the stored protocols are shown unchanged. Rows beyond the
    // configuration's channel count keep what they show.
    model_->SetMode(static_cast<ENetworkMode>(configuration.mode));
    for (int row = 0; row < kChannelCount && row < static_cast<int>(configuration.channels.size()); ++row) {
        model_->SetChannel(row, configuration.channels[static_cast<std::size_t>(row)]);
    }
    table_->resizeColumnsToContents();
}

void CConfiguratorSettingsCtrl::StoreConfiguration() {
    table_->EndEditing(true);
    CConfigurationData& configuration = *GetConfiguration();
    // The list is sized to 64 first, so every row has an entry.
    configuration.channels.resize(kChannelCount);
    for (int row = 0; row < kChannelCount; ++row) configuration.channels[static_cast<std::size_t>(row)] = model_->Channel(row);
}

void CConfiguratorSettingsCtrl::Remark() { model_->RemarkAll(); }

void CConfiguratorSettingsCtrl::OnDeviceMode(int mode) {
    // Values outside the Master to Slave range are ignored. An open edit is committed before
    // ApplyMode changes the rows.
    if (mode < static_cast<int>(ENetworkMode::Master) || mode > static_cast<int>(ENetworkMode::Slave)) return;
    table_->EndEditing(true);
    model_->ApplyMode(static_cast<ENetworkMode>(mode));
}

void CConfiguratorSettingsCtrl::CopyRow(int row) { clipboard_ = model_->Channel(row); }

void CConfiguratorSettingsCtrl::PasteRow(int row) {
    // Nothing happens without a copied row or when the row already equals it. The pasted row keeps
    // its own name.
    if (!clipboard_ || *clipboard_ == model_->Channel(row)) return;
    CChanelData pasted = *clipboard_;
    pasted.name = model_->Channel(row).name;
    model_->SetChannel(row, pasted);
}

void CConfiguratorSettingsCtrl::CopyRowsAsText(const std::vector<int>& rows) {
    QStringList lines;
    for (const int row : rows) lines << ToQString(ChannelRowLine(model_->Channel(row), row));
    // One line per row from ChannelRowLine, each ending in a newline; with no rows the clipboard
    // is left unchanged.
    if (!lines.isEmpty()) QApplication::clipboard()->setText(lines.join('\n') + '\n');
}

void CConfiguratorSettingsCtrl::PasteText(int row) {
    // Empty lines are skipped. Each line is read onto the current row's values. The row number
    // advances only when ChannelFromLine accepts the line, so the next line is tried on the same
    // row. Pasting stops after row 63.
    const QStringList lines = QApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        if (row >= kChannelCount) break;
        CChanelData channel = model_->Channel(row);
        if (ChannelFromLine(channel, ToUtf8(line))) model_->SetChannel(row++, channel);
    }
}

void CConfiguratorSettingsCtrl::ApplyTexts() {
    model_->ApplyTexts();
    save_->setText(Text("IDS_SAVE"));
    read_->setText(Text("IDS_READ"));
    defaults_->setText(Text("IDS_DEFAULT_PARAMETERS"));
    readAction_->setText(Text("IDS_READ"));
    saveAction_->setText(Text("IDS_SAVE"));
    copyAction_->setText(Text("IDS_COPY"));
    pasteAction_->setText(Text("IDS_PASTE"));
    copyTextAction_->setText(Text("IDS_COPY_ROW_TEXT"));
    pasteTextAction_->setText(Text("IDS_PASTE_ROW_TEXT"));
    // Columns are resized after the new texts, because header widths change with the language.
    table_->resizeColumnsToContents();
}

}  // namespace trv::ui
