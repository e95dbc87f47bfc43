#pragma once
// CCSPanelTopCtrl: the page of the current inputs (tab 4). The four inputs in the editable grid
// (range, filter, minimum and maximum of the physical value), read from and written to the device
// in progress windows, and the adjustment of the inputs after its confirmation, whose result shows
// below the table for ten seconds.
//
// Marks: a row that differs from its device copy shows the modified colour in its editable cells;
// a row equal to a valid copy shows none; at start-up every row is marked. A write always writes
// the four rows.

#include <array>

#include "ui/configurator/configurator_page.h"

class QLabel;
class QPushButton;
class QTimer;

namespace trv::ui {

class CCurrentInputsModel;
class CListCtrlEx;

class CCSPanelTopCtrl : public CConfiguratorPage {
    Q_OBJECT
public:
    static constexpr int kResultShownMs = 10000;

    explicit CCSPanelTopCtrl(QWidget* parent);

    void Read() override;
    void Save(bool modifiedOnly) override;
    void Defaults() override;
    void ShowConfiguration() override;
    void StoreConfiguration() override;
    void Remark() override;
    void ApplyTexts() override;

    // Asks for the confirmation, then adjusts the inputs and shows the result.
    void Adjust();

    CCurrentInputsModel& Model() const { return *model_; }
    CListCtrlEx& Table() const { return *table_; }
    QLabel& ResultLine() const { return *result_; }
    // How long the result stays (tests shorten it).
    void SetResultShownMs(int ms);

private:
    void RemarkRow(int row);

    CCurrentInputsModel* model_;
    CListCtrlEx* table_;
    QPushButton* read_;
    QPushButton* save_;
    QPushButton* defaults_;
    QPushButton* adjust_;
    QLabel* result_;
    QTimer* resultTimer_;
};

}  // namespace trv::ui
