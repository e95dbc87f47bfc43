#pragma once
// CResultCtrl: the live values page. A table of the 64 channels (16 rows of four number and value
// pairs) shows what the device last reported for each, refreshed at the interval above it; the
// page's own timer posts the live-values request to the polling queue while polling is enabled,
// and the reply comes back as WM_LIVE_VALUES. The request takes the slave address from the
// configuration when it is posted, so a changed address (WM_DEVICE_ADDRESS) applies at the next
// tick.
//
// Below the table, a plot of the channels the user ticks, over the values received since the
// page was made, and an export of those values as CSV.

#include <QAbstractTableModel>
#include <QWidget>

#include "editing/live_value_history.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableView;
class QTimer;

class QChart;
class QChartView;
class QDateTimeAxis;
class QValueAxis;

namespace trv {
struct SNotifyMessage;
}

namespace trv::ui {

class CNotifyBridge;

// The 16 x 8 table: column 2c is the number of channel 4r + c + 1, column 2c + 1 its value text.
class CLiveValuesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kRows = 16;
    static constexpr int kPairs = 4;

    explicit CLiveValuesModel(QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The entries of a reply replace the kept ones; every text is made again.
    void SetEntries(const LiveValueEntries& entries);
    // Every text again (the language or a device copy changed).
    void Refresh();

private:
    LiveValueEntries entries_{};
};

class CResultCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CResultCtrl(QWidget* parent);
    ~CResultCtrl() override;

    void ApplyTexts();

    CLiveValuesModel& Model() const { return *model_; }
    QLineEdit& IntervalField() const { return *interval_; }
    QListWidget& PlotChannels() const { return *plotChannels_; }
    QChart& Chart() const { return *chart_; }
    const CLiveValueHistory& History() const { return history_; }
    int TimerInterval() const;

    // Writes the values received so far to a CSV file; false when it cannot be written.
    bool ExportCsv(const QString& path) const;

    // Shortest and longest interval the page takes, in milliseconds: a shorter one would only
    // fill the polling queue, a longer one does not fit the settings field.
    static constexpr int kLeastInterval = 100;
    static constexpr int kMostInterval = 65535;

private:
    void PostRequest();
    void SetInterval();
    void OnNotify(const SNotifyMessage& message);
    void OnReply(std::uintptr_t reply);
    void RebuildPlot();
    // Appends the sample's values of the plotted channels; FitAxes then spans them.
    void AddToPlot(const SLiveSample& sample);
    void FitAxes();
    void ChooseExportFile();

    CNotifyBridge* bridge_;
    CLiveValuesModel* model_;
    QTimer* timer_;
    QLabel* intervalLabel_;
    QLineEdit* interval_;
    QPushButton* set_;
    QTableView* table_;
    QLabel* plotLabel_;
    QListWidget* plotChannels_;
    QPushButton* export_;
    QChart* chart_;
    QChartView* chartView_;
    QDateTimeAxis* timeAxis_;
    QValueAxis* valueAxis_;
    CLiveValueHistory history_;
};

}  // namespace trv::ui
