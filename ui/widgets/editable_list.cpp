/*
 * Gives a table model rules per column, row and cell that set colours and read-only state, a
 * header that draws and toggles check boxes in its sections, and a table view with per-cell
 * delegates. The view tracks its one open editor. It ends the edit on a press outside the editor
 * through an application-wide event filter, and lets Tab in an editor move to the next editable
 * cell.
 */
#include "ui/widgets/editable_list.h"

#include "ui/widgets/list_editors.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

namespace trv::ui {

namespace {

// Header texts longer than this are cut for the tooltip when the header has no tooltip of its own.
constexpr int kMaxTooltip = 255;

// A rule takes part in colouring only when it sets at least one of the two colours; a rule that
// only sets readOnly is skipped by Colours.
bool Sets(const SCellRule& rule) { return rule.background.isValid() || rule.text.isValid(); }

}  // namespace

const QColor CEditableListModel::kGrey(192, 192, 192);

// Base flags for every cell; flags() removes editability where any rule makes the cell read-only.
Qt::ItemFlags CEditableListModel::CellFlags(const QModelIndex&) const {
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QVariant CEditableListModel::data(const QModelIndex& index, int role) const {
    // checkIndex also rejects an index of another model or one out of range, so CellData is only
    // reached for valid cells of this model.
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return {};
    }
    if (role == Qt::BackgroundRole || role == Qt::ForegroundRole) {
        // Both colour roles come from the same rule. A cell rule that sets only the text colour
        // yields an invalid background, so the row's background no longer shows for that cell.
        const auto [background, text] = Colours(index.row(), index.column());
        const QColor& colour = role == Qt::BackgroundRole ? background : text;
        return colour.isValid() ? QVariant(colour) : QVariant();
    }
    return CellData(index, role);
}

Qt::ItemFlags CEditableListModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return Qt::NoItemFlags;
    }
    Qt::ItemFlags flags = CellFlags(index);
    if (ReadOnly(index.row(), index.column())) {
        flags &= ~Qt::ItemIsEditable;
    }
    return flags;
}

QVariant CEditableListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only horizontal headers have texts; sections past the stored ones give no data.
    if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(headers_.size())) {
        return {};
    }
    const auto& [text, tooltip] = headers_[static_cast<size_t>(section)];
    if (role == Qt::DisplayRole) {
        return text;
    }
    if (role == Qt::ToolTipRole) {
        return tooltip.isEmpty() ? text.left(kMaxTooltip) : tooltip;
    }
    return {};
}

void CEditableListModel::SetColumnHeader(int column, const QString& text, const QString& tooltip) {
    if (column < 0) {
        return;
    }
    if (column >= static_cast<int>(headers_.size())) {
        // Headers may be set for columns beyond the model's current count; the vector grows and
        // any gaps stay empty.
        headers_.resize(static_cast<size_t>(column) + 1);
    }
    headers_[static_cast<size_t>(column)] = {text, tooltip};
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

void CEditableListModel::SetColumnRule(int column, const SCellRule& rule) {
    // Unlike headers, a column rule needs the column to exist. The vector grows only up to that
    // column, so columns without a rule read back as the empty rule through Find.
    if (column < 0 || column >= columnCount()) {
        return;
    }
    if (column >= static_cast<int>(columnRules_.size())) {
        columnRules_.resize(static_cast<size_t>(column) + 1);
    }
    columnRules_[static_cast<size_t>(column)] = rule;
    // With 0 rows, lastRow is -1 and CellsChanged emits nothing.
    CellsChanged(0, rowCount() - 1, column, column);
}

void CEditableListModel::SetRowRule(int row, const SCellRule& rule) {
    if (row < 0 || row >= rowCount()) {
        return;
    }
    if (row >= static_cast<int>(rowRules_.size())) {
        rowRules_.resize(static_cast<size_t>(row) + 1);
    }
    rowRules_[static_cast<size_t>(row)] = rule;
    CellsChanged(row, row, 0, columnCount() - 1);
}

void CEditableListModel::SetCellRule(int row, int column, const SCellRule& rule) {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) {
        return;
    }
    cellRules_[{row, column}] = rule;
    CellsChanged(row, row, column, column);
}

SCellRule CEditableListModel::ColumnRule(int column) const {
    const SCellRule* rule = Find(columnRules_, column);
    return rule != nullptr ? *rule : SCellRule{};
}

SCellRule CEditableListModel::RowRule(int row) const {
    const SCellRule* rule = Find(rowRules_, row);
    return rule != nullptr ? *rule : SCellRule{};
}

SCellRule CEditableListModel::CellRule(int row, int column) const {
    const auto found = cellRules_.find({row, column});
    return found != cellRules_.end() ? found->second : SCellRule{};
}

// Keeps the column rule's other fields, such as readOnly, and replaces only the two colours.
void CEditableListModel::GreyColumn(int column) {
    SCellRule rule = ColumnRule(column);
    rule.background = kGrey;
    rule.text = Qt::black;
    SetColumnRule(column, rule);
}

// Column rules stay; every row and cell rule is removed and all cells are refreshed.
void CEditableListModel::ClearRowRules() {
    rowRules_.clear();
    cellRules_.clear();
    CellsChanged(0, rowCount() - 1, 0, columnCount() - 1);
}

bool CEditableListModel::ReadOnly(int row, int column) const {
    return ColumnRule(column).readOnly || RowRule(row).readOnly || CellRule(row, column).readOnly;
}

std::pair<QColor, QColor> CEditableListModel::Colours(int row, int column) const {
    // The most specific rule comes first: cell, then row, then column. The first rule that sets
    // any colour supplies both colours.
    for (const SCellRule& level : {CellRule(row, column), RowRule(row), ColumnRule(column)}) {
        if (Sets(level)) {
            return {level.background, level.text};
        }
    }
    return {};
}

const SCellRule* CEditableListModel::Find(const std::vector<SCellRule>& rules, int at) {
    return at >= 0 && at < static_cast<int>(rules.size()) ? &rules[static_cast<size_t>(at)] : nullptr;
}

void CEditableListModel::CellsChanged(int firstRow, int lastRow, int firstColumn, int lastColumn) {
    if (firstRow > lastRow || firstColumn > lastColumn) {
        return;
    }
    Q_EMIT dataChanged(index(firstRow, firstColumn), index(lastRow, lastColumn));
}

// ----- CCheckHeadCtrl -----

CCheckHeadCtrl::CCheckHeadCtrl(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
    setHighlightSections(false);
}

void CCheckHeadCtrl::SetCheck(int section, bool checked) {
    checks_[section] = checked;
    updateSection(section);
}

bool CCheckHeadCtrl::Checked(int section) const {
    const auto found = checks_.find(section);
    return found != checks_.end() && found->second;
}

// The indicator size comes from the style. The box sits at the section's left margin, centred
// vertically: a 13-pixel box in a section whose centre y is 10 starts at y 4.
QRect CCheckHeadCtrl::CheckRect(const QRect& section) const {
    QStyleOptionButton option;
    const QRect box = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
    return QRect(section.left() + margin, section.center().y() - box.height() / 2, box.width(), box.height());
}

int CCheckHeadCtrl::CheckWidth() const {
    // Called with an empty rect, only the width of the result matters: the box width plus one
    // margin on each side.
    return CheckRect(QRect()).width() + 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
}

QSize CCheckHeadCtrl::sectionSizeFromContents(int logicalIndex) const {
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    if (HasCheck(logicalIndex)) size.rwidth() += CheckWidth();
    return size;
}

void CCheckHeadCtrl::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    if (!HasCheck(logicalIndex)) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    // The section is drawn with its text moved right of the check box.
    painter->save();
    QStyleOptionHeader header;
    initStyleOption(&header);
    initStyleOptionForIndex(&header, logicalIndex);
    header.rect = rect;
    style()->drawControl(QStyle::CE_HeaderSection, &header, painter, this);
    const QRect box = CheckRect(rect);
    // The label starts CheckWidth to the right, the same width that sectionSizeFromContents adds.
    header.rect = rect.adjusted(CheckWidth(), 0, 0, 0);
    style()->drawControl(QStyle::CE_HeaderLabel, &header, painter, this);
    QStyleOptionButton check;
    check.rect = box;
    check.state = QStyle::State_Enabled | (Checked(logicalIndex) ? QStyle::State_On : QStyle::State_Off);
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, painter, this);
    painter->restore();
}

void CCheckHeadCtrl::mousePressEvent(QMouseEvent* event) {
    const int section = logicalIndexAt(event->position().toPoint());
    // A left press on a section with a check toggles its box and is accepted, so the header's own
    // press handling does not run for it.
    if (event->button() == Qt::LeftButton && HasCheck(section)) {
        const bool checked = !Checked(section);
        SetCheck(section, checked);
        Q_EMIT CheckClicked(section, checked);
        event->accept();
        return;
    }
    QHeaderView::mousePressEvent(event);
}

// ----- CListCtrlEx -----

CListCtrlEx::CListCtrlEx(QWidget* parent) : QTableView(parent), header_(new CCheckHeadCtrl(this)) {
    setHorizontalHeader(header_);
    setItemDelegate(new CListCellDelegate(this));
    verticalHeader()->hide();
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Typing into a cell opens its editor with what was typed, as in a spreadsheet.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setSortingEnabled(false);
    // The grid is one stop of the window's Tab order (the arrows choose a cell); only an open
    // editor's Tab moves over the editable cells (closeEditor).
    setTabKeyNavigation(false);
    connect(header_, &CCheckHeadCtrl::CheckClicked, this, &CListCtrlEx::HeaderCheckClicked);
}

CListCtrlEx::~CListCtrlEx() { StopWatching(); }

void CListCtrlEx::SetColumnEditor(int column, QAbstractItemDelegate* editor) { setItemDelegateForColumn(column, editor); }

void CListCtrlEx::SetRowEditor(int row, QAbstractItemDelegate* editor) { setItemDelegateForRow(row, editor); }

void CListCtrlEx::SetCellEditor(int row, int column, QAbstractItemDelegate* editor) {
    // The view knows only its row and column delegates: a cell's own one is connected here.
    if (connectedCellEditors_.insert(editor).second) {
        connect(editor, &QAbstractItemDelegate::commitData, this, &CListCtrlEx::commitData);
        connect(editor, &QAbstractItemDelegate::closeEditor, this, &CListCtrlEx::closeEditor);
    }
    cellEditors_[{row, column}] = editor;
}

void CListCtrlEx::SetHeaderChecks(const std::vector<std::pair<int, bool>>& checks) {
    for (const auto& [section, checked] : checks) {
        header_->SetCheck(section, checked);
    }
}

void CListCtrlEx::SetColumnWidthsLocked(bool locked) {
    // Locked columns use Fixed, so the user cannot drag their widths; unlocking returns them to
    // Interactive.
    header_->setSectionResizeMode(locked ? QHeaderView::Fixed : QHeaderView::Interactive);
}

QAbstractItemDelegate* CListCtrlEx::itemDelegateForIndex(const QModelIndex& index) const {
    // A cell's own editor wins over the row and column ones.
    if (const auto cell = cellEditors_.find({index.row(), index.column()}); cell != cellEditors_.end()) {
        return cell->second;
    }
    return QTableView::itemDelegateForIndex(index);  // the row's, the column's or the default one
}

bool CListCtrlEx::BeginEditing(int row, int column) {
    if (model() == nullptr || row < 0 || row >= model()->rowCount() || column < 0 ||
        column >= model()->columnCount()) {
        return false;
    }
    // Any open edit is committed and closed first, so at most one editor is tracked.
    EndEditing(true);
    const QModelIndex cell = model()->index(row, column);
    if (!(model()->flags(cell) & Qt::ItemIsEditable)) {
        return false;
    }
    setCurrentIndex(cell);
    return edit(cell, QAbstractItemView::AllEditTriggers, nullptr) && editor_ != nullptr;
}

void CListCtrlEx::EndEditing(bool commit) {
    QWidget* editor = editor_;
    if (editor == nullptr) {
        return;
    }
    if (commit) {
        // commitData writes the editor's value into the model; without it, closing drops the
        // value.
        commitData(editor);
    }
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

bool CListCtrlEx::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // Recorded before Qt's edit: when an editor was already open, this call does not look for a
    // new one.
    const bool wasEditing = editor_ != nullptr;
    if (!QTableView::edit(index, trigger, event) || state() != QAbstractItemView::EditingState || wasEditing) {
        // Covers a refused edit, a trigger that opened nothing and an edit while another was open;
        // the result then only reports whether the view is editing.
        return state() == QAbstractItemView::EditingState;
    }
    // The editor just opened is the viewport's only visible child (closed editors are hidden
    // before they are deleted).
    for (QWidget* child : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isVisible()) {
            editor_ = child;
        }
    }
    editIndex_ = index;
    if (editor_ != nullptr && !watching_) {
        // A press anywhere outside the editor ends the edit, also on widgets that take no focus
        // (the header, the scroll bars).
        qApp->installEventFilter(this);
        watching_ = true;
    }
    return true;
}

void CListCtrlEx::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // Read before clearing, so Tab moves on from the cell that was being edited. An untracked
    // editor gives an invalid start, and TabStep then begins at the first or last cell.
    const QModelIndex closed = editor == editor_ ? QModelIndex(editIndex_) : QModelIndex();
    if (editor == editor_) {
        editor_ = nullptr;
        editIndex_ = QPersistentModelIndex();
        StopWatching();
    }
    if (hint != QAbstractItemDelegate::EditNextItem && hint != QAbstractItemDelegate::EditPreviousItem) {
        QTableView::closeEditor(editor, hint);
        return;
    }
    // Qt's own Tab move is replaced: the editor closes without a hint and TabStep picks the next
    // editable cell.
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    const bool forward = hint == QAbstractItemDelegate::EditNextItem;
    if (!TabStep(closed, forward)) {
        // When no editable cell lies in that direction, focus leaves the grid for the window's
        // next or previous widget.
        QTableView::focusNextPrevChild(forward);
    }
}

bool CListCtrlEx::TabStep(const QModelIndex& from, bool forward) {
    if (model() == nullptr) {
        return false;
    }
    const int rows = model()->rowCount();
    const int columns = model()->columnCount();
    const int cells = rows * columns;
    // Cells are numbered row by row. In a 3-column grid, Tab from row 1 column 2 tries index 6,
    // which is row 2 column 0.
    int at = from.isValid() && from.row() < rows && from.column() < columns
                 ? from.row() * columns + from.column() + (forward ? 1 : -1)
                 : (forward ? 0 : cells - 1);
    // Each try goes through BeginEditing, which refuses read-only cells. The walk stops at the
    // grid's ends and does not wrap.
    for (; at >= 0 && at < cells; at += forward ? 1 : -1) {
        if (BeginEditing(at / columns, at % columns)) {
            return true;
        }
    }
    return false;
}

bool CListCtrlEx::InsideEditor(const QObject* object) const {
    // Walks parents across windows too: a combo box's open list is a window of its own.
    for (const QObject* at = object; at != nullptr; at = at->parent()) {
        if (at == editor_) {
            return true;
        }
    }
    return false;
}

bool CListCtrlEx::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            // Wheel events end the edit as well. Presses inside the editor, including its popup
            // list, keep it open.
            if (editor_ != nullptr && watched->isWidgetType() && !InsideEditor(watched)) {
                EndEditing(true);
            }
            break;
        default:
            break;
    }
    return QTableView::eventFilter(watched, event);
}

void CListCtrlEx::StopWatching() {
    if (watching_) {
        qApp->removeEventFilter(this);
        watching_ = false;
    }
}

}  // namespace trv::ui
