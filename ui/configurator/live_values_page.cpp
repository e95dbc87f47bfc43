/*
 * Shows the 64 live channel values in a read-only 16 x 8 table and plots the channels the user
 * ticks over time. A QTimer posts a read request to the polling queue at each interval. The reply
 * arrives as a notify message through a CNotifyBridge, and OnReply takes it from the queue, gives
 * the entries to the model, appends a sample to history_ and extends the plot. RebuildPlot
 * recreates the series from the ticks and replays the whole history into them, whereas AddToPlot
 * adds one sample; FitAxes then spans whatever points the series hold. The interval is kept in the
 * configuration, and the destructor detaches the bridge from the queue.
 */
#include "ui/configurator/live_values_page.h"

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QValueAxis>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "editing/live_value_text.h"
#include "operations/archive_result_texts.h"
#include "operations/polling_queue.h"
#include "platform/replacing_file.h"
#include "settings/configuration.h"
#include "ui/shell/texts.h"
#include "ui/widgets/notify_bridge.h"

namespace trv::ui {
namespace {

// The interval field holds at most five digits.
constexpr int kIntervalDigits = 5;

// Both columns of a pair map to one zero-based channel. For example, row 2, column 5 gives 2 * 4 +
// 5 / 2 = 10, shown as number 11.
int ChannelOf(int row, int column) { return row * CLiveValuesModel::kPairs + column / 2; }

// QDateTimeAxis reads x values as milliseconds since the epoch, which FitAxes turns back with
// QDateTime::fromMSecsSinceEpoch.
qint64 MillisecondsOf(std::chrono::system_clock::time_point time) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

}  // namespace

CLiveValuesModel::CLiveValuesModel(QObject* parent) : QAbstractTableModel(parent) {}

// A valid parent would be a cell; the table is flat, so only the root has rows.
int CLiveValuesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kRows; }

int CLiveValuesModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2 * kPairs; }

// Even columns give the one-based channel number as an int and odd columns the value text. The
// decimal point comes from the configuration's device copy of that channel, so a change there
// shows after Refresh.
QVariant CLiveValuesModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || role != Qt::DisplayRole) return {};
    const int channel = ChannelOf(index.row(), index.column());
    if (index.column() % 2 == 0) return channel + 1;
    const auto k = static_cast<std::size_t>(channel);
    return ToQString(LiveValueText(entries_[k], DeviceCopyDecimalPoint(*GetConfiguration(), k)));
}

// Titles alternate like the cells; vertical headers, other roles and out-of-range sections fall
// back to the base class.
QVariant CLiveValuesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    return Text(section % 2 == 0 ? "IDS_NUMBER_SIGN" : "IDS_VALUE");
}

void CLiveValuesModel::SetEntries(const LiveValueEntries& entries) {
    entries_ = entries;
    Refresh();
}

// Every cell and header is reported changed because the texts depend on the language and the
// configuration as well as on entries_.
void CLiveValuesModel::Refresh() {
    Q_EMIT dataChanged(index(0, 0), index(kRows - 1, 2 * kPairs - 1), {Qt::DisplayRole});
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, 2 * kPairs - 1);
}

CResultCtrl::CResultCtrl(QWidget* parent)
    : QWidget(parent),
      bridge_(new CNotifyBridge(this)),
      model_(new CLiveValuesModel(this)),
      timer_(new QTimer(this)),
      intervalLabel_(new QLabel(this)),
      interval_(new QLineEdit(this)),
      set_(new QPushButton(this)),
      table_(new QTableView(this)),
      plotLabel_(new QLabel(this)),
      plotChannels_(new QListWidget(this)),
      export_(new QPushButton(this)),
      chart_(new QChart),
      chartView_(new QChartView(chart_, this)),
      timeAxis_(new QDateTimeAxis(chart_)),
      valueAxis_(new QValueAxis(chart_)) {
    timer_->setObjectName(QStringLiteral("liveValuesTimer"));
    interval_->setMaxLength(kIntervalDigits);
    // The validator allows 0 to 99999, wider than the timer's range, so SetInterval clamps
    // whatever was typed. The field is sized for six zeros plus padding.
    interval_->setValidator(new QIntValidator(0, 99999, interval_));
    interval_->setMaximumWidth(interval_->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
    interval_->setText(QString::number(GetConfiguration()->operational_data_read_interval));
    connect(set_, &QPushButton::clicked, this, &CResultCtrl::SetInterval);
    connect(interval_, &QLineEdit::returnPressed, this, &CResultCtrl::SetInterval);
    auto* top = new QHBoxLayout;
    top->addWidget(intervalLabel_);
    top->addWidget(interval_);
    top->addWidget(set_);
    top->addStretch();

    table_->setModel(model_);
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    // Nothing in the table is chosen or edited: Tab goes on to the plot's channels.
    table_->setTabKeyNavigation(false);
    table_->setWordWrap(false);
    // Each row is one text line plus 4 pixels high; the minimum height below is computed from this
    // size.
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 4);
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // All 16 rows always show; the plot takes the rest of the page.
    table_->setMinimumHeight(table_->horizontalHeader()->sizeHint().height() +
                             CLiveValuesModel::kRows * table_->verticalHeader()->defaultSectionSize() +
                             2 * table_->frameWidth());
    // Number columns fit their contents, and value columns share the remaining width.
    for (int column = 0; column < model_->columnCount(); ++column)
        table_->horizontalHeader()->setSectionResizeMode(
            column, column % 2 == 0 ? QHeaderView::ResizeToContents : QHeaderView::Stretch);

    // One checkable item per channel, all unticked, so the plot starts empty; ApplyTexts gives
    // them their names.
    for (int k = 0; k < kChannelCount; ++k) {
        auto* item = new QListWidgetItem(plotChannels_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    plotChannels_->setMaximumWidth(plotChannels_->fontMetrics().horizontalAdvance(QStringLiteral("WWWWWWWWWWWW")) + 40);
    // Any item change, a tick included, rebuilds the whole plot; ApplyTexts blocks this signal
    // while renaming.
    connect(plotChannels_, &QListWidget::itemChanged, this, &CResultCtrl::RebuildPlot);
    connect(export_, &QPushButton::clicked, this, &CResultCtrl::ChooseExportFile);
    auto* side = new QVBoxLayout;
    side->addWidget(plotLabel_);
    side->addWidget(plotChannels_, 1);
    side->addWidget(export_);

    chart_->legend()->setAlignment(Qt::AlignRight);
    timeAxis_->setFormat(QStringLiteral("HH:mm:ss"));
    timeAxis_->setTickCount(6);
    // The axes are added to the chart once here; RebuildPlot only attaches new series to them.
    chart_->addAxis(timeAxis_, Qt::AlignBottom);
    chart_->addAxis(valueAxis_, Qt::AlignLeft);
    chartView_->setRenderHint(QPainter::Antialiasing);
    chartView_->setMinimumHeight(160);
    auto* plot = new QWidget(this);
    auto* plotLayout = new QHBoxLayout(plot);
    plotLayout->setContentsMargins(0, 0, 0, 0);
    plotLayout->addLayout(side);
    plotLayout->addWidget(chartView_, 1);

    // The table keeps its size, the plot takes any extra height, and neither part can be
    // collapsed.
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(table_);
    split->addWidget(plot);
    split->setChildrenCollapsible(false);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(split, 1);

    // The bridge's handle is registered as the LiveValues receiver before the timer starts, so the
    // first reply has a destination.
    connect(bridge_, &CNotifyBridge::Notified, this, &CResultCtrl::OnNotify);
    GetPollingQueue()->SetReceiver(EPollingReceiver::LiveValues, bridge_->Handle());
    // The field shows the stored interval unchanged, while the timer takes it clamped; a stored
    // 50, for example, shows 50 but polls every 100 ms.
    timer_->setInterval(std::clamp<int>(GetConfiguration()->operational_data_read_interval, kLeastInterval,
                                        kMostInterval));
    connect(timer_, &QTimer::timeout, this, &CResultCtrl::PostRequest);
    timer_->start();
    ApplyTexts();
    RebuildPlot();
}

// The timer stops first so that no more requests are posted, then the receiver is set to 0 so the
// queue no longer addresses the bridge.
CResultCtrl::~CResultCtrl() {
    timer_->stop();
    GetPollingQueue()->SetReceiver(EPollingReceiver::LiveValues, 0);
}

int CResultCtrl::TimerInterval() const { return timer_->interval(); }

void CResultCtrl::ApplyTexts() {
    intervalLabel_->setText(Text("IDS_LABEL_INTERVAL"));
    set_->setText(Text("IDS_BUTTON_SET"));
    plotLabel_->setText(Text("IDS_LIVE_PLOT_CHANNELS"));
    export_->setText(Text("IDS_LIVE_EXPORT_CSV"));
    for (int k = 0; k < plotChannels_->count(); ++k) {
        // The blocker keeps each rename from firing itemChanged, which would otherwise rebuild the
        // plot once per item.
        const QSignalBlocker quiet(plotChannels_);
        plotChannels_->item(k)->setText(ToQString(ChannelNameText(k)));
    }
    timeAxis_->setTitleText(Text("IDS_TIME_HEADER"));
    valueAxis_->setTitleText(Text("IDS_VALUE"));
    model_->Refresh();
    RebuildPlot();  // the series are named after the channels
}

// With polling off the ticks still fire but post nothing. The device address is read at each tick.
void CResultCtrl::PostRequest() {
    const CConfigurationData* configuration = GetConfiguration();
    if (!configuration->PollingEnabled) return;
    GetPollingQueue()->Post(
        MakeDeviceRequest<EDeviceRequestType::ReadChannelOperationalParameters>(configuration->device_address));
}

// Text that is not a number gives 0 from toInt and is clamped to kLeastInterval, so "abc" becomes
// 100. The clamped value goes back to the field and to the configuration, and fits the uint16_t
// because kMostInterval is 65535. Stopping and starting the timer restarts the count from now.
void CResultCtrl::SetInterval() {
    timer_->stop();
    const int interval = std::clamp(interval_->text().toInt(), kLeastInterval, kMostInterval);
    interval_->setText(QString::number(interval));
    GetConfiguration()->operational_data_read_interval = static_cast<std::uint16_t>(interval);
    timer_->setInterval(interval);
    timer_->start();
}

void CResultCtrl::OnNotify(const SNotifyMessage& message) {
    // Other messages are ignored; wParam carries the reply's handle in the polling queue.
    if (message.message == WM_LIVE_VALUES) OnReply(message.wParam);
}

// A handle the queue no longer holds yields null, and a reply without live-value entries yields no
// entries; either way the page stays unchanged. Otherwise the table, history_ and the plot are
// updated in that order, with history_'s last sample appended to each series.
void CResultCtrl::OnReply(std::uintptr_t reply) {
    const std::unique_ptr<SDeviceRequest> values = GetPollingQueue()->TakeReply(reply);
    if (!values) return;
    const LiveValueEntries* entries = ResultOf<EDeviceRequestType::ReadChannelOperationalParameters>(*values);
    if (!entries) return;
    model_->SetEntries(*entries);
    history_.Add(std::chrono::system_clock::now(), *entries, *GetConfiguration());
    AddToPlot(history_.Samples().back());
    FitAxes();
}

// Each series carries its channel index as the "channel" property that AddToPlot reads. The axes
// show only while a series exists. The whole history is then replayed, so a newly ticked channel
// shows its past values too.
void CResultCtrl::RebuildPlot() {
    chart_->removeAllSeries();
    for (int k = 0; k < plotChannels_->count(); ++k) {
        if (plotChannels_->item(k)->checkState() != Qt::Checked) continue;
        auto* series = new QLineSeries(chart_);
        series->setName(ToQString(ChannelNameText(k)));
        series->setProperty("channel", k);
        chart_->addSeries(series);
        series->attachAxis(timeAxis_);
        series->attachAxis(valueAxis_);
    }
    const bool any = !chart_->series().isEmpty();
    timeAxis_->setVisible(any);
    valueAxis_->setVisible(any);
    for (const SLiveSample& sample : history_.Samples()) AddToPlot(sample);
    FitAxes();
}

// A channel with no value or a non-finite one gets no point in this sample, so its line runs
// straight from the previous point to the next.
void CResultCtrl::AddToPlot(const SLiveSample& sample) {
    const qreal when = static_cast<qreal>(MillisecondsOf(sample.time));
    for (QAbstractSeries* abstract : chart_->series()) {
        auto* series = static_cast<QLineSeries*>(abstract);
        const auto& value = sample.values[static_cast<std::size_t>(series->property("channel").toInt())];
        if (value && std::isfinite(*value)) series->append(when, *value);
    }
}

void CResultCtrl::FitAxes() {
    // The axes span what is shown, with a margin so that a constant value is not on the frame.
    double low = INFINITY, high = -INFINITY;
    double first = INFINITY, last = -INFINITY;
    for (QAbstractSeries* abstract : chart_->series()) {
        for (const QPointF& point : static_cast<QLineSeries*>(abstract)->points()) {
            low = std::min(low, point.y());
            high = std::max(high, point.y());
            first = std::min(first, point.x());
            last = std::max(last, point.x());
        }
    }
    // With no points, low stays +infinity and high -infinity, and the axes keep their last ranges.
    if (low > high) return;
    // A constant 20 gets a margin of max(1, 1) = 1 and spans 19 to 21; values from 10 to 30 get 5%
    // of 20 = 1 and span 9 to 31.
    const double margin = high > low ? (high - low) * 0.05 : std::max(1.0, std::abs(high) * 0.05);
    valueAxis_->setRange(low - margin, high + margin);
    // At least ten seconds, so that the tick labels (whole seconds) differ.
    constexpr double kLeastSpanMs = 10000;
    // Points covering only 3 s still give a 10 s axis that starts at the first point.
    timeAxis_->setRange(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(first)),
                        QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::max(last, first + kLeastSpanMs))));
}

bool CResultCtrl::ExportCsv(const QString& path) const {
    // The result is WriteFileReplacing's success flag for the text history_.Csv() produces.
    return WriteFileReplacing(ToUtf8(path), history_.Csv());
}

// A cancelled dialog writes nothing; a failed write shows an error box under the export caption.
void CResultCtrl::ChooseExportFile() {
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("CSV files (*.csv)"));
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    if (!ExportCsv(dialog.selectedFiles().first()))
        QMessageBox::critical(this, Text("IDS_LIVE_EXPORT_CSV"), Text("IDS_FILE_OPEN_ERROR"));
}

}  // namespace trv::ui
