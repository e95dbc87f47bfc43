// The editable grid: read-only and colour rules by level, the most specific editor, Enter,
// Escape, a click elsewhere and an open combo list, Tab and Shift+Tab over the editable cells and
// out of the grid, check cells and header check boxes, header tooltips and locked widths.

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTest>

#include "ui/widgets/editable_list.h"
#include "ui/widgets/list_editors.h"
#include "ui_test_support.h"

using trv::ui::CComboEditor;
using trv::ui::CEditableListModel;
using trv::ui::CLineEditor;
using trv::ui::CListCtrlEx;
using trv::ui::SCellRule;

namespace {

// Texts in a 3 × 4 grid; column 0 is a check column; an edit stores the text given.
class CTextModel : public CEditableListModel {
public:
    static constexpr int kRows = 3;
    static constexpr int kColumns = 4;

    CTextModel() {
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                texts_[row][column] = QStringLiteral("%1.%2").arg(row).arg(column);
            }
        }
        for (int column = 0; column < kColumns; ++column) {
            SetColumnHeader(column, QStringLiteral("Column %1").arg(column), column == 1 ? "Tip 1" : "");
        }
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : kRows; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : kColumns; }
    QVariant CellData(const QModelIndex& index, int role) const override {
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            return texts_[index.row()][index.column()];
        }
        if (role == Qt::CheckStateRole && index.column() == 0) {
            return checked_[index.row()] ? Qt::Checked : Qt::Unchecked;
        }
        return {};
    }
    Qt::ItemFlags CellFlags(const QModelIndex& index) const override {
        return index.column() == 0 ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable
                                   : CEditableListModel::CellFlags(index);
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role == Qt::CheckStateRole && index.column() == 0) {
            checked_[index.row()] = value.toInt() == Qt::Checked;
        } else if (role == Qt::EditRole && index.column() != 0) {
            texts_[index.row()][index.column()] = value.toString();
        } else {
            return false;
        }
        Q_EMIT dataChanged(index, index);
        return true;
    }
    QString Text(int row, int column) const { return texts_[row][column]; }
    bool Checked(int row) const { return checked_[row]; }

private:
    QString texts_[kRows][kColumns];
    bool checked_[kRows] = {};
};

// The grid between two line edits, in a shown and active window.
struct SGridWindow {
    CTextModel model;  // outlives the view
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::QtTest};
    QWidget window;
    QLineEdit* before = new QLineEdit(&window);
    CListCtrlEx* grid = new CListCtrlEx(&window);
    QLineEdit* after = new QLineEdit(&window);
    CLineEditor* line = new CLineEditor({}, grid);

    SGridWindow() {
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(grid);
        layout->addWidget(after);
        grid->setModel(&model);
        for (int column = 1; column < CTextModel::kColumns; ++column) {
            grid->SetColumnEditor(column, line);
        }
        window.resize(800, 300);
        window.show();
        window.activateWindow();
        (void)QTest::qWaitForWindowActive(&window);
    }
    QLineEdit* Edit() const { return qobject_cast<QLineEdit*>(grid->Editor()); }
    QPoint CellCentre(int row, int column) const { return grid->visualRect(model.index(row, column)).center(); }
};

// A double click as a user makes it: press, release, then the double click (QTest sends a
// widget's double click alone).
void DoubleClick(QWidget* widget, QPoint at) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
}

}  // namespace

class EditableListTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { trv::test::PrepareWindowTests(); }

    // A read-only column stops editing in every row, even where a cell has its own editor; a
    // read-only row or cell stops its own cells only.
    void readOnlyColumnRowOrCellStopsEditing_data() {
        QTest::addColumn<int>("level");  // 0 column 2, 1 row 1, 2 cell (1, 2)
        QTest::addColumn<bool>("opens_1_2");
        QTest::addColumn<bool>("opens_0_2");
        QTest::addColumn<bool>("opens_1_3");
        QTest::newRow("column") << 0 << false << false << true;
        QTest::newRow("row") << 1 << false << true << false;
        QTest::newRow("cell") << 2 << false << true << true;
    }
    void readOnlyColumnRowOrCellStopsEditing() {
        QFETCH(int, level);
        SGridWindow grid;
        auto* own = new CLineEditor({}, grid.grid);
        grid.grid->SetCellEditor(1, 2, own);
        const SCellRule readOnly{true, {}, {}};
        if (level == 0) {
            grid.model.SetColumnRule(2, readOnly);
        } else if (level == 1) {
            grid.model.SetRowRule(1, readOnly);
        } else {
            grid.model.SetCellRule(1, 2, readOnly);
        }
        QFETCH(bool, opens_1_2);
        QFETCH(bool, opens_0_2);
        QFETCH(bool, opens_1_3);
        QCOMPARE(grid.grid->BeginEditing(1, 2), opens_1_2);
        QCOMPARE(grid.grid->BeginEditing(0, 2), opens_0_2);
        QCOMPARE(grid.grid->BeginEditing(1, 3), opens_1_3);
        QVERIFY(!grid.grid->BeginEditing(5, 1));
        QVERIFY(!grid.grid->BeginEditing(0, 0));  // the check column has no text editor
    }

    // A cell with its own editor in an editable column opens the cell's editor; a row editor wins
    // over the column's.
    void theMostSpecificEditorOpens() {
        SGridWindow grid;
        auto* combo = new CComboEditor([](const QModelIndex&) { return std::vector<trv::ui::SComboItem>{{"A", 0}, {"B", 1}}; },
                           grid.grid);
        auto* rowEditor = new CLineEditor({5, {}, {}}, grid.grid);
        grid.grid->SetCellEditor(1, 2, combo);
        grid.grid->SetRowEditor(2, rowEditor);
        QVERIFY(grid.grid->BeginEditing(1, 2));
        QVERIFY(qobject_cast<QComboBox*>(grid.grid->Editor()) != nullptr);
        QVERIFY(grid.grid->BeginEditing(1, 3));
        QVERIFY(grid.Edit() != nullptr);
        QVERIFY(grid.grid->BeginEditing(2, 3));
        QCOMPARE(grid.Edit()->maxLength(), 5);
    }

    // Colours: cell, then row, then column; a level with only a text colour keeps the view's
    // background and ends the search.
    void coloursComeFromTheFirstLevelThatSetsOne_data() {
        QTest::addColumn<QColor>("cellBackground");
        QTest::addColumn<QColor>("cellText");
        QTest::addColumn<QColor>("rowBackground");
        QTest::addColumn<QColor>("columnBackground");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("text");
        const QColor none;
        QTest::newRow("nothing set") << none << none << none << none << none << none;
        QTest::newRow("column only") << none << none << none << QColor(Qt::gray) << QColor(Qt::gray) << none;
        QTest::newRow("row over column") << none << none << QColor(Qt::yellow) << QColor(Qt::gray) << QColor(Qt::yellow)
                                         << none;
        QTest::newRow("cell over row") << QColor(Qt::cyan) << QColor(Qt::red) << QColor(Qt::yellow) << QColor(Qt::gray)
                                       << QColor(Qt::cyan) << QColor(Qt::red);
        QTest::newRow("cell text only") << none << QColor(Qt::red) << QColor(Qt::yellow) << QColor(Qt::gray) << none
                                        << QColor(Qt::red);
    }
    void coloursComeFromTheFirstLevelThatSetsOne() {
        QFETCH(QColor, cellBackground);
        QFETCH(QColor, cellText);
        QFETCH(QColor, rowBackground);
        QFETCH(QColor, columnBackground);
        CTextModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.SetColumnRule(2, {false, columnBackground, {}});
        model.SetRowRule(1, {false, rowBackground, {}});
        model.SetCellRule(1, 2, {false, cellBackground, cellText});
        QFETCH(QColor, background);
        QFETCH(QColor, text);
        const QModelIndex cell = model.index(1, 2);
        QCOMPARE(cell.data(Qt::BackgroundRole).value<QColor>(), background);
        QCOMPARE(cell.data(Qt::BackgroundRole).isValid(), background.isValid());
        QCOMPARE(cell.data(Qt::ForegroundRole).value<QColor>(), text);
    }

    void greyColumnAndRequestsOutsideTheGrid() {
        CTextModel model;
        model.GreyColumn(3);
        model.SetCellRule(9, 1, {true, Qt::red, {}});
        model.SetRowRule(-1, {true, Qt::red, {}});
        QCOMPARE(model.index(0, 3).data(Qt::BackgroundRole).value<QColor>(), CEditableListModel::kGrey);
        QCOMPARE(model.index(0, 3).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
        QVERIFY(!model.ReadOnly(0, 1));
    }

    // Enter stores the text; Escape leaves the cell as it was.
    void enterCommitsAndEscapeCancels_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("stored");
        QTest::newRow("Enter") << int(Qt::Key_Return) << "typed";
        QTest::newRow("Escape") << int(Qt::Key_Escape) << "1.2";
    }
    void enterCommitsAndEscapeCancels() {
        QFETCH(int, key);
        QFETCH(QString, stored);
        SGridWindow grid;
        DoubleClick(grid.grid->viewport(), grid.CellCentre(1, 2));
        QTRY_VERIFY(grid.Edit() != nullptr);
        QTest::keyClicks(grid.Edit(), "typed");
        QTest::keyClick(grid.Edit(), static_cast<Qt::Key>(key));
        QTRY_VERIFY(grid.grid->Editor() == nullptr);
        QCOMPARE(grid.model.Text(1, 2), stored);
    }

    // A click outside the editor commits, also on a widget that takes no focus (the header).
    void aClickElsewhereCommits_data() {
        QTest::addColumn<bool>("onHeader");
        QTest::newRow("another control") << false;
        QTest::newRow("the header") << true;
    }
    void aClickElsewhereCommits() {
        QFETCH(bool, onHeader);
        SGridWindow grid;
        QVERIFY(grid.grid->BeginEditing(2, 1));
        grid.Edit()->setText("clicked away");
        QWidget* target = onHeader ? grid.grid->horizontalHeader()->viewport() : static_cast<QWidget*>(grid.after);
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(40, 5));
        QTRY_VERIFY(grid.grid->Editor() == nullptr);
        QCOMPARE(grid.model.Text(2, 1), QString("clicked away"));
    }

    // A click into the open list of a combo editor chooses an entry and keeps the edit; Enter then
    // stores the entry's value.
    void anOpenComboListDoesNotEndTheEdit() {
        SGridWindow grid;
        auto* combo = new CComboEditor([](const QModelIndex&) { return std::vector<trv::ui::SComboItem>{{"A", 7}, {"B", 8}}; },
                           grid.grid);
        grid.grid->SetColumnEditor(3, combo);
        QVERIFY(grid.grid->BeginEditing(0, 3));
        auto* box = qobject_cast<QComboBox*>(grid.grid->Editor());
        QVERIFY(box != nullptr);
        box->showPopup();
        QAbstractItemView* list = box->view();
        QTRY_VERIFY(list->isVisible());
        const QRect second = list->visualRect(list->model()->index(1, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
        QTRY_VERIFY(!list->isVisible());
        QVERIFY(grid.grid->Editor() == box);
        QCOMPARE(box->currentData().toInt(), 8);
        QTest::keyClick(box, Qt::Key_Return);
        QTRY_VERIFY(grid.grid->Editor() == nullptr);
        QCOMPARE(grid.model.Text(0, 3), QString("8"));
    }

    // Tab commits and opens the next editable cell in row-major order, passing over read-only
    // cells and the check column; from the last editable cell it leaves the grid to the next
    // control; Shift+Tab from the first editable cell leaves it to the previous one.
    void tabMovesOverTheEditableCellsAndLeavesTheGrid() {
        SGridWindow grid;
        grid.model.SetCellRule(0, 2, {true, {}, {}});
        grid.model.SetRowRule(2, {true, {}, {}});
        QVERIFY(grid.grid->BeginEditing(0, 1));
        grid.Edit()->setText("first");
        const std::vector<std::pair<int, int>> forward{{0, 3}, {1, 1}, {1, 2}, {1, 3}};
        for (const auto& [row, column] : forward) {
            QTest::keyClick(grid.Edit(), Qt::Key_Tab);
            QTRY_VERIFY(grid.Edit() != nullptr && grid.grid->currentIndex() == grid.model.index(row, column));
        }
        QCOMPARE(grid.model.Text(0, 1), QString("first"));
        QTest::keyClick(grid.Edit(), Qt::Key_Tab);
        QTRY_VERIFY(grid.after->hasFocus());
        QVERIFY(grid.grid->Editor() == nullptr);

        QVERIFY(grid.grid->BeginEditing(1, 1));
        QTest::keyClick(grid.Edit(), Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_VERIFY(grid.Edit() != nullptr && grid.grid->currentIndex() == grid.model.index(0, 3));
        QTest::keyClick(grid.Edit(), Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_VERIFY(grid.Edit() != nullptr && grid.grid->currentIndex() == grid.model.index(0, 1));
        QTest::keyClick(grid.Edit(), Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_VERIFY(grid.before->hasFocus());
    }

    // The grid is one stop of the Tab order: Tab gives it the focus and the next Tab leaves it
    // (Shift+Tab likewise backwards), however many editable cells it has; typing on a cell opens
    // its editor with the typed text in place of the old one, and F2 opens it keeping the text.
    void withoutAnEditorTheGridIsOneTabStopAndTypingOpensTheCell() {
        SGridWindow grid;
        grid.before->setFocus();
        QTest::keyClick(grid.before, Qt::Key_Tab);
        QTRY_VERIFY(grid.grid->hasFocus());
        QTest::keyClick(grid.grid, Qt::Key_Tab);
        QTRY_VERIFY(grid.after->hasFocus());
        QVERIFY(grid.grid->Editor() == nullptr);
        QTest::keyClick(grid.after, Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_VERIFY(grid.grid->hasFocus());
        QTest::keyClick(grid.grid, Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_VERIFY(grid.before->hasFocus());

        grid.model.setData(grid.model.index(1, 2), QString("old"), Qt::EditRole);
        grid.grid->setFocus();
        grid.grid->setCurrentIndex(grid.model.index(1, 2));
        QTest::keyClicks(grid.grid, "7");
        QTRY_VERIFY(grid.Edit() != nullptr);
        QTest::keyClicks(grid.Edit(), "5");
        QTest::keyClick(grid.Edit(), Qt::Key_Return);
        QTRY_VERIFY(grid.grid->Editor() == nullptr);
        QCOMPARE(grid.model.Text(1, 2), QString("75"));
        QVERIFY(grid.grid->hasFocus());
        QTest::keyClick(grid.grid, Qt::Key_F2);
        QTRY_VERIFY(grid.Edit() != nullptr);
        QCOMPARE(grid.Edit()->text(), QString("75"));
        QTest::keyClick(grid.Edit(), Qt::Key_Escape);
        QTRY_VERIFY(grid.grid->Editor() == nullptr && grid.grid->hasFocus());
    }

    // A click anywhere in a check cell toggles it; a click on a header check box toggles the
    // header's mark and says so.
    void checkCellsAndHeaderChecksToggleByAClick() {
        SGridWindow grid;
        const QRect cell = grid.grid->visualRect(grid.model.index(1, 0));
        QTest::mouseClick(grid.grid->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 3, cell.center().y()));
        QVERIFY(grid.model.Checked(1));
        DoubleClick(grid.grid->viewport(), QPoint(cell.right() - 3, cell.center().y()));
        QVERIFY(grid.grid->Editor() == nullptr);

        grid.grid->SetHeaderChecks({{0, false}, {1, true}});
        QSignalSpy clicked(grid.grid, &CListCtrlEx::HeaderCheckClicked);
        auto* header = grid.grid->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(0) + 8, header->height() / 2));
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.at(0).at(0).toInt(), 0);
        QCOMPARE(clicked.at(0).at(1).toBool(), true);
        QVERIFY(grid.grid->CheckHeader().Checked(0));
        QVERIFY(grid.grid->CheckHeader().Checked(1));
    }

    void headerTooltipsAndLockedWidths() {
        SGridWindow grid;
        QCOMPARE(grid.model.headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString(), QString("Tip 1"));
        QCOMPARE(grid.model.headerData(2, Qt::Horizontal, Qt::ToolTipRole).toString(), QString("Column 2"));
        grid.grid->SetColumnWidthsLocked(true);
        QCOMPARE(grid.grid->horizontalHeader()->sectionResizeMode(2), QHeaderView::Fixed);
    }
};

QTEST_MAIN(EditableListTest)
#include "editable_list_test.moc"
