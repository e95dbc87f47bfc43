#pragma once
// CSelectChanelsDlg: the channels an archive tool evaluates, picked in a list of the 64 channels
// with check boxes (none ticked at first), with Select all and Clear all.

#include <QDialog>

#include "archive/archive_values.h"

class QListWidget;

namespace trv::ui {

class CSelectChanelsDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSelectChanelsDlg(QWidget* parent);

    // The ticked channels (bit k: channel index k).
    PickedChannels Picked() const;
    QListWidget& List() const { return *list_; }

private:
    void TickAll(bool ticked);

    QListWidget* list_;
};

}  // namespace trv::ui
