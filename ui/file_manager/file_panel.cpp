/*
 * The base of both file manager panels: a table view over a CFileListModel with whole-row
 * selection, rows of one height and header sorting. It fits the column widths to the language and
 * font, and it turns keys and double clicks into opening a folder row. OpenRow drops file rows
 * before it calls the derived panel's OpenFolderRow. RowsChanged fires on selection changes and on
 * model resets, so listeners learn of a new listing as well as a new selection.
 */
#include "ui/file_manager/file_panel.h"

#include <QHeaderView>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <algorithm>
#include <array>
#include <bit>

namespace trv::ui {
namespace {

// Least widths, indexed by model column; FitColumns never reads the name column's entry because
// that column stretches.
constexpr std::array<int, CFileListModel::kColumnCount> kColumnWidths = {20, 150, 60, 80, 120};

}  // namespace

CFilePanelCtrl::CFilePanelCtrl(QWidget* parent) : QTableView(parent), model_(new CFileListModel(this)) {
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setIconSize(QSize(16, 16));
    setTabKeyNavigation(false);
    // Rows of one height, so that a folder of many thousand files lays out at once.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Each row is the font's line height plus 4 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    QHeaderView* header = horizontalHeader();
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setSortIndicatorShown(true);
    // Matches the starting sortMode_ of kSortName before any listing is sorted.
    header->setSortIndicator(CFileListModel::kName, Qt::AscendingOrder);
    header->setMinimumSectionSize(20);
    header->setSectionResizeMode(CFileListModel::kImage, QHeaderView::Fixed);
    header->setSectionResizeMode(CFileListModel::kName, QHeaderView::Stretch);
    // Fitted once here; ApplyTexts fits again when the header texts change.
    FitColumns();
    connect(header, &QHeaderView::sectionClicked, this, &CFilePanelCtrl::OnHeaderClicked);
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) { OpenRow(index.row()); });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &CFilePanelCtrl::RowsChanged);
    // A model reset clears the selection without emitting selectionChanged, so a new listing needs
    // this second connection to be announced.
    connect(model_, &QAbstractItemModel::modelReset, this, &CFilePanelCtrl::RowsChanged);
}

void CFilePanelCtrl::SortRows() {
    model_->Sort(sortMode_);
    // The sort mode holds one column bit plus the kSortDescending bit; the header column is the
    // index of the lowest column bit plus one, so header column 0 never shows the indicator. For
    // example, a mode whose column bit is bit 2 puts the indicator on column 3.
    const int column = std::countr_zero(sortMode_ & ~kSortDescending) + 1;
    horizontalHeader()->setSortIndicator(column, sortMode_ & kSortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
    // The current row may have moved during the sort, so it is scrolled back into view.
    if (currentIndex().isValid()) scrollTo(currentIndex());
}

std::vector<int> CFilePanelCtrl::SelectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows()) rows.push_back(index.row());
    // selectedRows() need not return rows in row order, so they are sorted to give the list order
    // the header promises.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CFilePanelCtrl::SelectRow(int row) {
    // A row out of range, such as a negative one, leaves the selection unchanged.
    if (row < 0 || row >= model_->rowCount()) return;
    selectionModel()->setCurrentIndex(model_->index(row, CFileListModel::kName),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void CFilePanelCtrl::ApplyTexts() {
    model_->ApplyTexts();
    FitColumns();
}

// The columns keep their widths where their texts fit (longer headers in some languages, the
// date in a wide font), and the name takes the room left, so that a half page shows every column.
void CFilePanelCtrl::FitColumns() {
    QHeaderView* header = horizontalHeader();
    // The date column needs room for a full date and time in the current font, plus 16 pixels of
    // margin.
    const int dateWidth = fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000 00:00:00")) + 16;
    for (int column = CFileListModel::kImage; column < CFileListModel::kColumnCount; ++column) {
        if (column == CFileListModel::kName) continue;
        // The image column keeps its least width whatever its header asks for; every other column
        // takes the larger of its least width and the width its header text needs.
        int width = std::max(kColumnWidths[static_cast<std::size_t>(column)], column == CFileListModel::kImage ? 0 : header->sectionSizeHint(column));
        if (column == CFileListModel::kDate) width = std::max(width, dateWidth);
        header->resizeSection(column, width);
    }
}

void CFilePanelCtrl::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    Q_EMIT FocusEntered();
}

void CFilePanelCtrl::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const std::vector<int> rows = SelectedRows();
        // With no row or with several rows selected, Enter does nothing, and it is still consumed,
        // so the view's own Enter handling never runs.
        if (rows.size() == 1) OpenRow(rows.front());
        return;
    }
    if (event->key() == Qt::Key_Backspace) {
        // OpenRow does nothing for a row outside the list.
        OpenRow(model_->RowOfName(".."));
        return;
    }
    if (event->key() == Qt::Key_Menu || (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
        // The context menu from the keyboard opens at the current row.
        const QPoint at = visualRect(currentIndex()).bottomLeft();
        // The request goes through the normal event path, so the keyboard and the mouse reach the
        // same context-menu handling.
        QContextMenuEvent request(QContextMenuEvent::Keyboard, at, viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(this, &request);
        return;
    }
    QTableView::keyPressEvent(event);
}

void CFilePanelCtrl::OpenRow(int row) {
    // Only rows whose kind is not kFile, that is folder and ".." rows, reach the derived panel.
    if (row < 0 || row >= model_->rowCount() || model_->Entry(row).kind == CFileFolderInfo::kFile) return;
    OpenFolderRow(row);
}

void CFilePanelCtrl::OnHeaderClicked(int column) {
    // The rule decides between a new column and the other direction on the same column; SortRows
    // then sorts the rows and moves the indicator.
    sortMode_ = SortModeAfterHeaderClick(sortMode_, column);
    SortRows();
}

}  // namespace trv::ui
