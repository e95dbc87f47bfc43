/*
 * Fills a list with one checkable row per archive channel, row k for channel index k, so Picked
 * can turn row k straight into bit k. The two extra buttons tick or untick every row, and OK and
 * Cancel come from OkCancelButtons.
 */
#include "ui/file_manager/channel_select_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "operations/archive_result_texts.h"
#include "ui/shell/texts.h"
#include "ui/widgets/dialog_buttons.h"

namespace trv::ui {

CSelectChanelsDlg::CSelectChanelsDlg(QWidget* parent) : QDialog(parent), list_(new QListWidget(this)) {
    setWindowTitle(Text("IDS_SELECT_CHANELS_DLG_CAPTION"));
    for (int k = 0; k < kArchiveChannels; ++k) {
        auto* item = new QListWidgetItem(ToQString(ChannelNameText(k)), list_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    auto* heading = new QLabel(Text("IDS_CHANNEL_NAME"), this);

    auto* all = new QPushButton(Text("IDS_SELECT_ALL"), this);
    auto* none = new QPushButton(Text("IDS_SELECT_NONE"), this);
    // Not auto-default, so that Enter in the dialog does not press these buttons when they have
    // the focus.
    all->setAutoDefault(false);
    none->setAutoDefault(false);
    connect(all, &QPushButton::clicked, this, [this] { TickAll(true); });
    connect(none, &QPushButton::clicked, this, [this] { TickAll(false); });
    auto* tick = new QHBoxLayout;
    tick->addWidget(all);
    tick->addWidget(none);
    tick->addStretch();

    QDialogButtonBox* buttons = OkCancelButtons(*this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(list_);
    layout->addLayout(tick);
    layout->addWidget(buttons);
    resize(360, 480);
}

PickedChannels CSelectChanelsDlg::Picked() const {
    PickedChannels picked;
    // Row k sets bit k; the constructor adds the rows in channel order, from 0 to kArchiveChannels
    // - 1, and ticked rows set their bit.
    for (int k = 0; k < list_->count(); ++k)
        picked.set(static_cast<std::size_t>(k), list_->item(k)->checkState() == Qt::Checked);
    return picked;
}

void CSelectChanelsDlg::TickAll(bool ticked) {
    for (int k = 0; k < list_->count(); ++k) list_->item(k)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

}  // namespace trv::ui
