#pragma once
// The result windows of the archive tools: a title, a table whose column widths the user cannot
// change (sized to their texts when the window opens), and OK.
//
//   CDigitalSignatureCheckOutputDlg: file and signature verdict, one row per file checked;
//   C3ExtrenumResultDlg: the three extremes of each picked channel;
//   CSelectByRangeResultDlg: the moments at which picked channels were in a range.

#include <QDialog>
#include <memory>

#include "operations/archive_result_texts.h"

class QTableView;

namespace trv::ui {

class CResultGridModel;

class CResultTableDlg : public QDialog {
    Q_OBJECT
public:
    CResultTableDlg(const char* titleKey, std::unique_ptr<IResultGrid> grid, QWidget* parent);

    QTableView& Table() const { return *table_; }
    CResultGridModel& Model() const { return *model_; }

private:
    CResultGridModel* model_;
    QTableView* table_;
};

class CDigitalSignatureCheckOutputDlg : public CResultTableDlg {
    Q_OBJECT
public:
    CDigitalSignatureCheckOutputDlg(std::vector<SCheckDigitalSignEntry> entries, QWidget* parent);
};

class C3ExtrenumResultDlg : public CResultTableDlg {
    Q_OBJECT
public:
    C3ExtrenumResultDlg(SExtremesResult result, QWidget* parent);
};

class CSelectByRangeResultDlg : public CResultTableDlg {
    Q_OBJECT
public:
    CSelectByRangeResultDlg(SRangeResult result, QWidget* parent);
};

}  // namespace trv::ui
