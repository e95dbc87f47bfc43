/*
 * Table model for the current inputs, one row per CCurrentChannelData: a read-only number column,
 * then range, filter and the two physical bounds. CellData formats each cell, and setData parses
 * an edit through the editing rules, then reports both the changed cell and the row through
 * RowCommitted. Marking sets per-cell colours on every editable column, and RowMarked reads the
 * mark back from the range column alone. SetRows replaces all rows at once.
 */
#include "ui/configurator/current_inputs_model.h"

#include "editing/current_input_fields.h"
#include "ui/shell/texts.h"
#include "ui/widgets/field_marks.h"

namespace trv::ui {

CCurrentInputsModel::CCurrentInputsModel(QObject* parent) : CEditableListModel(parent) {
    // The number column is never editable; the other columns get their rules from MarkRow.
    SetColumnRule(Number, {.readOnly = true, .background = {}, .text = {}});
    ApplyTexts();
}

// A flat table: no index has children.
int CCurrentInputsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int CCurrentInputsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant CCurrentInputsModel::CellData(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    const CCurrentChannelData& input = rows_[static_cast<std::size_t>(index.row())];
    switch (index.column()) {
        case Number:
            // Numbers shown start at 1, so row 0 shows 1.
            return index.row() + 1;
        case Range:
            // The editor gets the raw range index. The display shows its translated name, or the
            // bare number when the index falls outside kMeterRangeKeys, so -1 shows as "-1".
            if (role == Qt::EditRole) return input.meter_range;
            if (input.meter_range < 0 || static_cast<std::size_t>(input.meter_range) >= kMeterRangeKeys.size())
                return QString::number(input.meter_range);
            return Text(kMeterRangeKeys[static_cast<std::size_t>(input.meter_range)]);
        case Filter:
            return QString::number(input.filter);
        case MinPhysical:
            return ToQString(PhysicalText(input.min_phisical));
        case MaxPhysical:
            return ToQString(PhysicalText(input.max_phisical));
        default:
            return {};
    }
}

bool CCurrentInputsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || ReadOnly(index.row(), index.column())) return false;
    CCurrentChannelData& input = rows_[static_cast<std::size_t>(index.row())];
    const std::string text = ToUtf8(value.toString());
    switch (index.column()) {
        case Range:
            input.meter_range = value.toInt();
            break;
        case Filter:
            // The filter always takes the value FilterOnCommit gives for the text.
            input.filter = FilterOnCommit(text);
            break;
        case MinPhysical:
        case MaxPhysical: {
            const auto physical = PhysicalOnCommit(text);
            // A bound that does not parse refuses the edit and leaves the old value.
            if (!physical) return false;
            (index.column() == MinPhysical ? input.min_phisical : input.max_phisical) = *physical;
            break;
        }
        default:
            return false;
    }
    Q_EMIT dataChanged(index, index);
    // Sent after dataChanged, so listeners see the stored value.
    Q_EMIT RowCommitted(index.row());
    return true;
}

void CCurrentInputsModel::SetRows(const Inputs& rows) {
    rows_ = rows;
    // One dataChanged over the whole table refreshes every cell.
    Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

void CCurrentInputsModel::ApplyTexts() {
    SetColumnHeader(Number, Text("IDS_NUMBER_SIGN"), Text("IDS_CURRENT_PARAMS_TOOLTIP_NUMBER"));
    SetColumnHeader(Range, Text("IDS_METER_MODE"), Text("IDS_CURRENT_PARAMS_TOOLTIP_RANGE"));
    SetColumnHeader(Filter, Text("IDS_FILTER"), Text("IDS_CURRENT_PARAMS_TOOLTIP_FILTER"));
    SetColumnHeader(MinPhysical, Text("IDS_MIN_PHYSICAL_VALUE"), Text("IDS_CURRENT_PARAMS_TOOLTIP_MIN_PHYSICAL_VALUE"));
    SetColumnHeader(MaxPhysical, Text("IDS_MAX_PHYSICAL_VALUE"), Text("IDS_CURRENT_PARAMS_TOOLTIP_MAX_PHYSICAL_VALUE"));
    // Only the range column shows translated text, so only it is refreshed.
    Q_EMIT dataChanged(index(0, Range), index(rowCount() - 1, Range));
}

void CCurrentInputsModel::MarkRow(int row, bool marked) {
    const SCellRule rule{.readOnly = false, .background = marked ? kModifiedColour : QColor(),
                         .text = marked ? QColor(Qt::black) : QColor()};
    // Marks every column from Range on; the number column keeps its read-only rule.
    for (int column = Range; column < ColumnCount; ++column) SetCellRule(row, column, rule);
}

// A row counts as marked when its range cell has the modified background.
bool CCurrentInputsModel::RowMarked(int row) const { return CellRule(row, Range).background == kModifiedColour; }

}  // namespace trv::ui
