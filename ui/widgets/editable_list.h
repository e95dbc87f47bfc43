#pragma once
// The editable grid of the configurator pages (the channel table, the current inputs) and of the
// result lists: CListCtrlEx, a table view whose cells are edited in place, over a model derived
// from CEditableListModel, with editors from the item delegates of list_editors.h.
//
// How a page uses it:
//   1. Derive the page's model from CEditableListModel: implement rowCount, columnCount and
//      CellData (display, edit and check-state roles), and setData, where the page's commit rules
//      turn the editor's value into the row's value (a delegate hands over what the editor holds:
//      the text of a line edit, the value of a combo entry). Flags come from CellFlags (a check
//      column adds Qt::ItemIsUserCheckable); the base takes away Qt::ItemIsEditable where a rule
//      makes the cell read-only.
//   2. Give each column its header text and tooltip (SetColumnHeader); a tooltip left empty is the
//      header text.
//   3. Say which cells can be edited and how they look with the rules of the base: read-only and
//      colours per column, per row and per cell. A cell is read-only when its column, its row or
//      the cell itself is. Its colours come from the first level that sets any, in the order cell,
//      row, column; a level that sets only a text colour keeps the view's background.
//   4. Put the model into a CListCtrlEx, and the editors: SetColumnEditor, SetRowEditor or
//      SetCellEditor (the most specific wins) with a delegate of list_editors.h. Check columns
//      toggle by a click anywhere in the cell or the space key; SetHeaderChecks puts check boxes into
//      header sections (HeaderCheckClicked says when one was clicked).
//
// Editing: a double click, F2 or typing opens the cell's editor (typing replaces its text); Enter
// commits, Escape cancels, a click anywhere outside the editor commits (a click into an open combo
// list does not, it belongs to the editor). In an open editor, Tab and Shift+Tab commit and open the
// next or previous editable cell in row-major order; past the last (or before the first) editable
// cell the focus leaves the grid to the next (or previous) control. Without an open editor the grid
// is one stop of the Tab order: Tab leaves it. Header clicks do not sort.

#include <QAbstractTableModel>
#include <QColor>
#include <QHeaderView>
#include <QPointer>
#include <QTableView>
#include <map>
#include <set>
#include <utility>
#include <vector>

class QAbstractItemDelegate;

namespace trv::ui {

// One level of the cell rules (a column, a row or a cell). An invalid colour is "not set".
struct SCellRule {
    bool readOnly = false;
    QColor background;
    QColor text;
};

class CEditableListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The grey of columns and cells that do not apply.
    static const QColor kGrey;

    using QAbstractTableModel::QAbstractTableModel;

    // The cell's value for the roles other than the colours (display, edit, check state, ...).
    virtual QVariant CellData(const QModelIndex& index, int role) const = 0;
    // The flags of an editable cell; the base removes Qt::ItemIsEditable where a rule says read-only.
    virtual Qt::ItemFlags CellFlags(const QModelIndex& index) const;

    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The header text and tooltip (an empty tooltip shows the header text, at most 255 characters).
    void SetColumnHeader(int column, const QString& text, const QString& tooltip = {});

    // The rules of each level; requests outside the rows and columns are ignored.
    void SetColumnRule(int column, const SCellRule& rule);
    void SetRowRule(int row, const SCellRule& rule);
    void SetCellRule(int row, int column, const SCellRule& rule);
    SCellRule ColumnRule(int column) const;
    SCellRule RowRule(int row) const;
    SCellRule CellRule(int row, int column) const;
    // The column grey with black text.
    void GreyColumn(int column);
    // Forgets the rules of rows and cells (the rows are replaced); the column rules stay.
    void ClearRowRules();

    // What the rules make of a cell.
    bool ReadOnly(int row, int column) const;
    // The background and text colours the cell shows; invalid where the view's own are used.
    std::pair<QColor, QColor> Colours(int row, int column) const;

private:
    static const SCellRule* Find(const std::vector<SCellRule>& rules, int at);
    void CellsChanged(int firstRow, int lastRow, int firstColumn, int lastColumn);

    std::vector<SCellRule> columnRules_;
    std::vector<SCellRule> rowRules_;
    std::map<std::pair<int, int>, SCellRule> cellRules_;
    std::vector<std::pair<QString, QString>> headers_;
};

// The header of CListCtrlEx: check boxes in chosen sections, clicked to toggle.
class CCheckHeadCtrl : public QHeaderView {
    Q_OBJECT
public:
    explicit CCheckHeadCtrl(QWidget* parent);

    void SetCheck(int section, bool checked);
    bool Checked(int section) const;
    bool HasCheck(int section) const { return checks_.count(section) != 0; }

Q_SIGNALS:
    // The user clicked the check box of a section; checked is its new state.
    void CheckClicked(int section, bool checked);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QRect CheckRect(const QRect& section) const;
    int CheckWidth() const;

    std::map<int, bool> checks_;
};

class CListCtrlEx : public QTableView {
    Q_OBJECT
public:
    explicit CListCtrlEx(QWidget* parent = nullptr);
    ~CListCtrlEx() override;

    // The editors (not owned; the page keeps them alive while the view lives, usually as children
    // of the view). The most specific one wins: cell, then row, then column.
    void SetColumnEditor(int column, QAbstractItemDelegate* editor);
    void SetRowEditor(int row, QAbstractItemDelegate* editor);
    void SetCellEditor(int row, int column, QAbstractItemDelegate* editor);

    // Check boxes in the header sections given, each with its state.
    void SetHeaderChecks(const std::vector<std::pair<int, bool>>& checks);
    CCheckHeadCtrl& CheckHeader() const { return *header_; }
    // Column widths the user cannot change (the header of the result lists).
    void SetColumnWidthsLocked(bool locked);

    // Opens the editor of the cell; false when the cell is outside the list, read-only or has no
    // editor.
    bool BeginEditing(int row, int column);
    // Ends an open edit, storing what the editor holds (commit) or not.
    void EndEditing(bool commit);
    // The open editor, if any.
    QWidget* Editor() const { return editor_; }

    QAbstractItemDelegate* itemDelegateForIndex(const QModelIndex& index) const override;

Q_SIGNALS:
    void HeaderCheckClicked(int column, bool checked);

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Opens the editable cell after (or before) the cell from, or the first (last) one when from
    // is invalid; false when there is none.
    bool TabStep(const QModelIndex& from, bool forward);
    bool InsideEditor(const QObject* object) const;
    void StopWatching();

    CCheckHeadCtrl* header_;
    std::map<std::pair<int, int>, QAbstractItemDelegate*> cellEditors_;
    std::set<QAbstractItemDelegate*> connectedCellEditors_;
    QPointer<QWidget> editor_;
    QPersistentModelIndex editIndex_;
    bool watching_ = false;
};

}  // namespace trv::ui
