/*
 * Shows and edits the synchronization settings of the configuration: run on start, run in the
 * background, run periodically with a period in hours, the target folder, the number of passes and
 * which files to copy. Load fills the controls from the configuration at construction. Store
 * writes all of them back, but only when Save is pressed or SwitchPeriodicOff runs. The period
 * field parses, steps and formats its text through the sync-period helpers, and it is normalised
 * when editing finishes and every three seconds. UpdateEnabled keeps the background box and the
 * period field usable only while the box each depends on is checked.
 */
#include "ui/shell/sync_page.h"

#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "operations/sync_period.h"
#include "settings/configuration.h"
#include "ui/shell/texts.h"

namespace trv::ui {

// The period field: at most three characters, stepped by its arrows (and the Up and Down keys)
// by whole hours above one hour and by tenths below.
class CPeriodSpinBox : public QAbstractSpinBox {
public:
    explicit CPeriodSpinBox(QWidget* parent) : QAbstractSpinBox(parent) {
        lineEdit()->setMaxLength(kSyncPeriodFieldLength);
        setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    }
    QString Text() const { return lineEdit()->text(); }
    void SetText(const QString& text) { lineEdit()->setText(text); }
    // Parses the text, applies StepSyncPeriod once per step (upwards for a positive count,
    // downwards otherwise) and writes the result back formatted; a count of -2 steps down twice,
    // and a count of 0 only reformats the text.
    void stepBy(int steps) override {
        double hours = SyncPeriodOf(ToUtf8(Text()));
        for (int i = 0; i < std::abs(steps); ++i) hours = StepSyncPeriod(hours, steps > 0);
        SetText(ToQString(SyncPeriodText(hours)));
    }

protected:
    // Both arrows stay available whenever the field is enabled; the limits of the period are left
    // to StepSyncPeriod.
    StepEnabled stepEnabled() const override {
        return isEnabled() ? (StepUpEnabled | StepDownEnabled) : StepNone;
    }
};

namespace {
// How often the period field is normalised while it is being edited.
constexpr int kNormalizeMs = 3000;
// The most passes a run may make: enough for any line that still answers at all.
constexpr int kMaxPasses = 99;
}  // namespace

CSynchronizationDlg::CSynchronizationDlg(QWidget* parent)
    : QWidget(parent),
      settings_(new QGroupBox(this)),
      onStart_(new QCheckBox(settings_)),
      background_(new QCheckBox(settings_)),
      periodical_(new QCheckBox(settings_)),
      period_(new CPeriodSpinBox(settings_)),
      folderLabel_(new QLabel(settings_)),
      folder_(new QLineEdit(settings_)),
      browse_(new QToolButton(settings_)),
      passesLabel_(new QLabel(settings_)),
      passes_(new QSpinBox(settings_)),
      files_(new QGroupBox(this)),
      filter_(new QButtonGroup(this)),
      apply_(new QPushButton(this)),
      normalizer_(new QTimer(this)) {
    setObjectName(QStringLiteral("synchronizationPage"));
    onStart_->setObjectName(QStringLiteral("onStart"));
    background_->setObjectName(QStringLiteral("background"));
    periodical_->setObjectName(QStringLiteral("periodical"));
    period_->setObjectName(QStringLiteral("period"));
    folder_->setObjectName(QStringLiteral("folder"));
    apply_->setObjectName(QStringLiteral("apply"));
    passes_->setObjectName(QStringLiteral("passes"));
    // QSpinBox clamps set values into 1 to 99, so a stored 0 shows as 1; Load also clamps large
    // stored counts to 99 before setting them.
    passes_->setRange(1, kMaxPasses);
    browse_->setText(QStringLiteral("..."));
    period_->setFixedWidth(period_->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 40);

    // Column 1 takes all spare width, so the period field, the browse button and the pass count in
    // column 2 line up at the right of their rows.
    auto* grid = new QGridLayout(settings_);
    grid->addWidget(onStart_, 0, 0, 1, 3);
    grid->addWidget(background_, 1, 0, 1, 3);
    grid->addWidget(periodical_, 2, 0, 1, 2);
    grid->addWidget(period_, 2, 2, Qt::AlignLeft);
    grid->addWidget(folderLabel_, 3, 0, 1, 3);
    grid->addWidget(folder_, 4, 0, 1, 2);
    grid->addWidget(browse_, 4, 2, Qt::AlignLeft);
    grid->addWidget(passesLabel_, 5, 0, 1, 2);
    grid->addWidget(passes_, 5, 2, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);

    auto* choices = new QVBoxLayout(files_);
    // The button ids are the stored file codes 0, 1 and 2, which ApplyTexts, Load and Store rely
    // on through button() and checkedId().
    for (int code = 0; code < 3; ++code) {
        auto* choice = new QRadioButton(files_);
        choice->setObjectName(QStringLiteral("files%1").arg(code));
        filter_->addButton(choice, code);
        choices->addWidget(choice);
    }
    // Tab reaches the file choice before the button below it (the button was made first).
    setTabOrder(filter_->buttons().constLast(), apply_);

    auto* applyRow = new QHBoxLayout;
    applyRow->addStretch(1);
    applyRow->addWidget(apply_);
    auto* column = new QVBoxLayout;
    column->addWidget(settings_);
    column->addWidget(files_);
    column->addLayout(applyRow);
    column->addStretch(1);
    // The page's controls keep a readable width; the rest of the tab stays free.
    auto* page = new QHBoxLayout(this);
    page->addLayout(column, 0);
    page->addStretch(1);
    settings_->setMinimumWidth(460);

    connect(onStart_, &QCheckBox::toggled, this, &CSynchronizationDlg::UpdateEnabled);
    connect(periodical_, &QCheckBox::toggled, this, &CSynchronizationDlg::UpdateEnabled);
    // editingFinished normalises the text on Enter or when focus leaves; the timer below also
    // catches text that is still being typed.
    connect(period_, &QAbstractSpinBox::editingFinished, this, &CSynchronizationDlg::NormalizePeriod);
    connect(browse_, &QToolButton::clicked, this, &CSynchronizationDlg::ChooseFolder);
    // The configuration changes only here and in SwitchPeriodicOff; toggling a box only updates
    // what is enabled.
    connect(apply_, &QPushButton::clicked, this, &CSynchronizationDlg::Store);
    normalizer_->setInterval(kNormalizeMs);
    connect(normalizer_, &QTimer::timeout, this, &CSynchronizationDlg::NormalizePeriod);
    normalizer_->start();

    ApplyTexts();
    Load();
}

void CSynchronizationDlg::ApplyTexts() {
    settings_->setTitle(Text("IDS_SYNC_MEMORY_CARD"));
    onStart_->setText(Text("IDS_SYNC_CARD_ON_START"));
    background_->setText(Text("IDS_SYNC_IN_BACKGROUND"));
    periodical_->setText(Text("IDS_SYNC_PERIOD"));
    folderLabel_->setText(Text("IDS_SYNC_FOLDER") + ':');
    passesLabel_->setText(Text("IDS_SYNC_PASSES") + ':');
    files_->setTitle(Text("IDS_SYNC_FILES"));
    filter_->button(0)->setText(Text("IDS_SYNC_ALL"));
    filter_->button(1)->setText(Text("IDS_SYNC_CSV"));
    filter_->button(2)->setText(Text("IDS_SYNC_ARCH_CSV"));
    apply_->setText(Text("IDS_SAVE"));
}

void CSynchronizationDlg::Load() {
    const SSynchronizationSettings& s = GetConfiguration()->synchronization;
    onStart_->setChecked(s.on_start);
    background_->setChecked(s.background);
    periodical_->setChecked(s.periodical);
    period_->SetText(ToQString(SyncPeriodText(s.period)));
    folder_->setText(ToQString(s.folder));
    passes_->setValue(static_cast<int>(std::min<std::uint32_t>(s.passes, kMaxPasses)));
    // A code other than 0, 1 or 2 checks no choice.
    filter_->setExclusive(false);
    for (QAbstractButton* choice : filter_->buttons()) choice->setChecked(false);
    filter_->setExclusive(true);
    if (QAbstractButton* choice = filter_->button(static_cast<int>(s.files))) choice->setChecked(true);
    UpdateEnabled();
}

void CSynchronizationDlg::Store() {
    SSynchronizationSettings& s = GetConfiguration()->synchronization;
    s.on_start = onStart_->isChecked();
    s.background = background_->isChecked();
    s.periodical = periodical_->isChecked();
    // The text is read with the same parser that stepBy uses, and the result is kept as a float.
    s.period = static_cast<float>(SyncPeriodOf(ToUtf8(period_->Text())));
    s.folder = ToUtf8(folder_->text());
    // checkedId() is -1 when no choice is checked; this stores that case as code 0.
    s.files = static_cast<std::uint32_t>(std::max(filter_->checkedId(), 0));
    s.passes = static_cast<std::uint32_t>(passes_->value());
}

void CSynchronizationDlg::SwitchPeriodicOff() {
    periodical_->setChecked(false);
    UpdateEnabled();
    // Store writes every field as the page shows it now, not only the periodic box.
    Store();
}

void CSynchronizationDlg::UpdateEnabled() {
    // Only the enabled state follows the boxes; the checked value of a disabled box is kept and is
    // still stored.
    background_->setEnabled(onStart_->isChecked());
    period_->setEnabled(periodical_->isChecked());
}

void CSynchronizationDlg::NormalizePeriod() {
    const QString text = period_->Text();
    const QString normalized = ToQString(NormalizeSyncPeriodText(ToUtf8(text)));
    // The text is set only when it differs, so the three-second timer leaves an unchanged field
    // and its cursor alone while the user types.
    if (normalized != text) period_->SetText(normalized);
}

void CSynchronizationDlg::ChooseFolder() {
    const QString chosen = QFileDialog::getExistingDirectory(this, Text("IDS_SYNC_FOLDER"), folder_->text());
    // A picker closed without a choice leaves the folder as it was.
    if (chosen.isEmpty()) return;
    // The folder is kept with a trailing slash: a chosen /data/card becomes /data/card/.
    folder_->setText(chosen.endsWith('/') ? chosen : chosen + '/');
}

}  // namespace trv::ui
