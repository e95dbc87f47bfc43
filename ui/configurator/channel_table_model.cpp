/*
 * Implements the channel table model: it keeps 64 channel rows and one mark per row, answers the
 * view's display, edit and check queries from each row's values, and passes every edit through the
 * core's commit rules. Every later change to a row (setData, SetChannel, SetAllChecks, ApplyMode)
 * goes through RowChanged, which re-marks the row against the configuration's device copy,
 * reapplies its cell colours and tells the view the whole row changed. Column 0 gets its grey rule
 * once in the constructor; ShowRowRules sets the rules of the other columns per row.
 */
#include "ui/configurator/channel_table_model.h"

#include "settings/configuration.h"
#include "ui/widgets/field_marks.h"
#include "ui/shell/texts.h"

namespace trv::ui {
namespace {

using C = EChannelColumn;

// The text ids of one column's header and tooltip, looked up through Text each time the language
// is applied.
struct SColumnTexts {
    const char* header;
    const char* tooltip;
};

// One entry per column, in EChannelColumn order, because ApplyTexts indexes it by column number.
constexpr SColumnTexts kColumnTexts[kChannelColumnCount] = {
    {"IDS_ARCHIVING", "IDS_INDIVIDUAL_PARAMS_TOOLTIP_NUMBER"},
    {"IDS_CHANEL_STATUS", "IDS_INDIVIDUAL_PARAMS_TOOLTIP_STATE"},
    {"IDS_CHANNEL_NAME", "IDS_INDIVIDUAL_PARAMS_TOOLTIP_NAME"},
    {"IDS_CHANNEL_PROTOCOL", "IDS_INDIVIDUAL_PARAMS_TOOLTIP_PROTOCOL"},
    {"IDS_NET_ADDRESS", "IDS_INDIVIDUAL_PARAMS_TOOLTIP_ADDRESS"},
    {"IDS_MAX_RESRONSE_DELAY", "IDS_INDIVIDUAL_PARAMS_TOOLTIP_TIMEOUT"},
    {"IDS_CHANNEL_DATA_TYPE", "IDS_INDIVIDUAL_PARAMS_TOOLTIP_DATA_TYPE"},
    {"IDS_NUM_CHAR_FORMAT_FLOAT", "IDS_INDIVIDUAL_PARAMS_TOOLTIP_DECIMALS"},
    {"IDS_CRASH_ARCHIVING", "IDS_INDIVIDUAL_PARAMS_TOOLTIP_ARCHIVE_ON_FAILURE"},
    {"IDS_ARCHIVING_BOUND", "IDS_INDIVIDUAL_PARAMS_TOOLTIP_ARCHIVE_FLOOR"},
    {"IDS_NUM_FUNCTION_MASTER", "IDS_INDIVIDUAL_PARAMS_TOOLTIP_MODBUS_READ_FUNCTION"},
    {"IDS_REGISTER_ADDRESS", "IDS_INDIVIDUAL_PARAMS_TOOLTIP_REGISTER_ADDRESS"},
    {"IDS_NUM_CHAIN_READ_CHANNELS", "IDS_INDIVIDUAL_PARAMS_TOOLTIP_CHAIN"},
    {"IDS_ADDRESS_LENGTH", "IDS_INDIVIDUAL_PARAMS_TOOLTIP_ADDRESS_LENGTH"},
    {"IDS_HASH", "IDS_INDIVIDUAL_PARAMS_TOOLTIP_HASH"},
    {"IDS_INDEX", "IDS_INDIVIDUAL_PARAMS_TOOLTIP_INDEX"},
};

// The view's column number cast straight to the enum, so the enum's order must be the table's
// column order.
C ColumnOf(const QModelIndex& index) { return static_cast<C>(index.column()); }

}  // namespace

// Each row starts as its default channel. The constructor sets the marks itself instead of going
// through RowChanged.
CChannelTableModel::CChannelTableModel(QObject* parent) : CEditableListModel(parent) {
    for (int row = 0; row < kChannelCount; ++row) rows_[static_cast<std::size_t>(row)] = DefaultChannel(row);
    // Nothing is known of the device yet: every row is marked.
    marked_.fill(true);
    // Column 0 gets the same grey rule as columns that do not apply. ShowRowRules starts at the
    // Archiving column, so it never overrides this rule.
    SetColumnRule(static_cast<int>(C::Number), {true, kGrey, Qt::black});
    // The rows' rules are applied once here, so all rows show as marked before any device copy
    // exists.
    for (int row = 0; row < kChannelCount; ++row) ShowRowRules(row);
    ApplyTexts();
}

// A flat table: any valid parent has no children.
int CChannelTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kChannelCount; }

int CChannelTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kChannelColumnCount;
}

// Display and edit texts both come from the core's ChannelCellText. List columns instead give the
// editor the stored choice value, so the combo can select it. Only Number and Archiving have check
// states: Number is checked for any nonzero in_use, Archiving only when archiving_state is exactly
// 1.
QVariant CChannelTableModel::CellData(const QModelIndex& index, int role) const {
    const CChanelData& channel = Channel(index.row());
    const C column = ColumnOf(index);
    switch (role) {
        case Qt::DisplayRole: return ToQString(ChannelCellText(channel, index.row(), column));
        case Qt::EditRole:
            if (IsChoiceColumn(column)) return ChannelChoiceValue(channel, column);
            return ToQString(ChannelCellText(channel, index.row(), column));
        case Qt::CheckStateRole:
            if (column == C::Number) return channel.in_use != 0 ? Qt::Checked : Qt::Unchecked;
            if (column == C::Archiving) return channel.archiving_state == 1 ? Qt::Checked : Qt::Unchecked;
            return {};
        default: return {};
    }
}

Qt::ItemFlags CChannelTableModel::CellFlags(const QModelIndex& index) const {
    // Check columns are enabled, selectable and checkable but not editable, so only their check
    // mark can change.
    if (IsCheckColumn(ColumnOf(index))) return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
    return CEditableListModel::CellFlags(index);
}

// The column and role pick one of three paths. A check state on a check column stores 1 or 0. An
// edit on a list column commits the chosen integer. An edit on a text column commits the UTF-8
// text through the core, which may correct it. Any other combination returns false without
// re-marking the row.
bool CChannelTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return false;
    CChanelData& channel = rows_[static_cast<std::size_t>(index.row())];
    const C column = ColumnOf(index);
    if (role == Qt::CheckStateRole && IsCheckColumn(column)) {
        // Any state other than Qt::Checked, partially checked included, stores 0.
        const std::int32_t checked = value.toInt() == Qt::Checked ? 1 : 0;
        (column == C::Number ? channel.in_use : channel.archiving_state) = checked;
    } else if (role == Qt::EditRole && IsChoiceColumn(column)) {
        CommitChannelChoice(channel, column, value.toInt());
    } else if (role == Qt::EditRole && !IsCheckColumn(column)) {
        CommitChannelText(channel, column, ToUtf8(value.toString()));
    } else {
        return false;
    }
    RowChanged(index.row());
    return true;
}

// Row numbers outside 0-63 are ignored without any change.
void CChannelTableModel::SetChannel(int row, const CChanelData& channel) {
    if (row < 0 || row >= kChannelCount) return;
    rows_[static_cast<std::size_t>(row)] = channel;
    RowChanged(row);
}

void CChannelTableModel::SetAllChecks(EChannelColumn column, bool checked) {
    // Number sets in_use; any other column sets archiving_state.
    for (CChanelData& channel : rows_) (column == C::Number ? channel.in_use : channel.archiving_state) = checked ? 1 : 0;
    for (int row = 0; row < kChannelCount; ++row) RowChanged(row);
}

// The mark is left unchanged when the row has no entry in the configuration's channel list, or
// when ChannelMark gives no result (a copy never read). The cell rules are still reapplied
// whenever the row is in range.
void CChannelTableModel::Remark(int row) {
    const CConfigurationData& configuration = *GetConfiguration();
    const auto at = static_cast<std::size_t>(row);
    if (at >= configuration.channels.size()) return;
    if (const auto mark = ChannelMark(rows_[at], configuration.channels[at], configuration.ChannelCopyValid[at])) {
        marked_[at] = *mark;
    }
    ShowRowRules(row);
}

void CChannelTableModel::RemarkAll() {
    for (int row = 0; row < kChannelCount; ++row) Remark(row);
}

// The mode is stored first, then the core adjusts each row's channel for it, and every row is
// re-marked and redrawn.
void CChannelTableModel::ApplyMode(ENetworkMode mode) {
    mode_ = mode;
    for (CChanelData& channel : rows_) ApplyDeviceMode(channel, mode);
    for (int row = 0; row < kChannelCount; ++row) RowChanged(row);
}

void CChannelTableModel::ApplyTexts() {
    for (int column = 0; column < kChannelColumnCount; ++column) {
        const SColumnTexts& texts = kColumnTexts[column];
        SetColumnHeader(column, Text(texts.header), Text(texts.tooltip));
    }
    // One dataChanged over the whole table, for the display role only, makes the views redraw
    // every cell text in the new language.
    Q_EMIT dataChanged(index(0, 0), index(kChannelCount - 1, kChannelColumnCount - 1), {Qt::DisplayRole});
}

// Runs from the Archiving column on. A column that does not apply to the row's protocol is grey
// even when the row is marked. An applicable column of a marked row takes the modified colour.
// Otherwise the default rule clears any colour left from before.
void CChannelTableModel::ShowRowRules(int row) {
    const CChanelData& channel = Channel(row);
    for (int column = static_cast<int>(C::Archiving); column < kChannelColumnCount; ++column) {
        SCellRule rule;
        if (!ChannelColumnApplies(channel, static_cast<C>(column))) {
            rule = {true, kGrey, Qt::black};
        } else if (Marked(row)) {
            rule = {false, kModifiedColour, Qt::black};
        }
        SetCellRule(row, column, rule);
    }
}

// The row is re-marked before dataChanged, so the view repaints with the new mark and colours.
void CChannelTableModel::RowChanged(int row) {
    Remark(row);
    Q_EMIT dataChanged(index(row, 0), index(row, kChannelColumnCount - 1));
}

}  // namespace trv::ui
