/*
 * Shows an archive tool's result grid in a read-only table. The window is sized once when it is
 * built, so the whole table shows when it can, and afterwards it may shrink. The three tool
 * windows differ only in their title key and in the grid they build from their result.
 */
#include "ui/file_manager/result_dialogs.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include "ui/file_manager/result_grid_model.h"
#include "ui/shell/texts.h"

namespace trv::ui {
namespace {

// The window grows with its table up to this share of the screen; beyond, the table scrolls.
constexpr double kMostOfScreen = 0.8;
// The narrowest starting width of the table, even when its columns need less.
constexpr int kLeastWidth = 420;

}  // namespace

CResultTableDlg::CResultTableDlg(const char* titleKey, std::unique_ptr<IResultGrid> grid, QWidget* parent)
    : QDialog(parent), model_(new CResultGridModel(std::move(grid), this)), table_(new QTableView(this)) {
    setWindowTitle(Text(titleKey));
    table_->setModel(model_);
    table_->setShowGrid(true);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(false);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 8);
    // Runs before the header is set to Fixed, so the widths measured from the contents here are
    // the ones the user keeps.
    table_->resizeColumnsToContents();
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->horizontalHeader()->setSectionsMovable(false);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(Text("IDS_OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    ok->setFocus();  // no cell looks chosen when the window opens
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    layout->addWidget(buttons);

    // As large as the table wants, within most of the screen (or of the window it opens over,
    // when that is larger).
    QSize available = screen()->availableSize() * kMostOfScreen;
    // expandedTo takes the larger value in each dimension; for example, a 1000x800 screen gives
    // 800x640, a 1200x900 parent window gives 960x720, and the result is 960x720.
    if (parent != nullptr) available = available.expandedTo(parent->window()->size() * kMostOfScreen);
    const int frame = 2 * table_->frameWidth();
    // Leaves room for a vertical scroll bar in case the rows do not fit the height.
    const int width = table_->horizontalHeader()->length() + frame + table_->verticalScrollBar()->sizeHint().width();
    const int height = table_->horizontalHeader()->height() + table_->verticalHeader()->length() + frame;
    // For example, columns that need 300 pixels in all are raised to 420, then capped by the
    // available width.
    table_->setMinimumSize(std::min(std::max(width, kLeastWidth), available.width()),
                           std::min(height, available.height()));
    // The minimum size only steers this first size hint; it is released afterwards so that the
    // user can shrink the window and let the table scroll.
    resize(sizeHint());
    table_->setMinimumSize(0, 0);
}

CDigitalSignatureCheckOutputDlg::CDigitalSignatureCheckOutputDlg(std::vector<SCheckDigitalSignEntry> entries,
                                                                 QWidget* parent)
    : CResultTableDlg("IDS_CHECK_DIGITAL_SIGNATURE", SignatureCheckGrid(std::move(entries)), parent) {}

C3ExtrenumResultDlg::C3ExtrenumResultDlg(SExtremesResult result, QWidget* parent)
    : CResultTableDlg("IDS_3_EXTRENUMS_RESULT_DLG_CAPTION", ExtremesGrid(std::move(result)), parent) {}

CSelectByRangeResultDlg::CSelectByRangeResultDlg(SRangeResult result, QWidget* parent)
    : CResultTableDlg("IDS_SEL_BY_RANGE_REZ", RangeGrid(std::move(result)), parent) {}

}  // namespace trv::ui
