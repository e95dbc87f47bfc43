#pragma once
// CConfiguratorPage: a page of the main window that edits a part of the device configuration
// (the channel table, the common parameters with the schedule and the key, the current inputs).
// The main window runs the whole-device commands through it, page by page:
//   Read all      — Read() of every page, in the window's order;
//   Save all      — Validate() of every page first, then Save(false) in the window's order;
//   Save modified — as Save all with Save(true) (the channel table writes only marked channels);
//   Set defaults  — Defaults(): the fields show default values, nothing is stored or written;
//   Save to file  — StoreConfiguration() into a copy of the configuration that is then saved;
//   Load from file — ShowConfiguration() from the loaded configuration, then Remark() against
//                    the device copies of the configuration that was in use before.
//
// The process-wide configuration's device blocks are the device copies: the values last read
// from or written to the device, each with its validity flag. A page's fields hold what the user
// sees; a field that differs from its device copy shows the modified colour.

#include <QWidget>

namespace trv::ui {

class CConfiguratorPage : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Reads the page's blocks from the device, each in its own progress window; on success the
    // fields and the device copies take the values read and every mark is recomputed.
    virtual void Read() = 0;
    // Writes the page's blocks as its rules say (some only when they differ from the device
    // copy); on success the device copies take the values written. With modifiedOnly only
    // the entries marked as modified are written where the page distinguishes entries.
    virtual void Save(bool modifiedOnly) = 0;
    // Whether every field holds a value the device would take; an invalid field shows its own
    // tip. Save all stops before writing anything when a page answers false.
    virtual bool Validate() { return true; }
    // The fields show the default values; nothing is stored or written; marks are recomputed.
    virtual void Defaults() = 0;
    // The fields show the process-wide configuration's values (start-up, a loaded file).
    virtual void ShowConfiguration() = 0;
    // The fields' values into the process-wide configuration (settings saving, Save to file).
    virtual void StoreConfiguration() = 0;
    // Every mark recomputed against the device copies of the process-wide configuration.
    virtual void Remark() = 0;
    // Every text again in the current language.
    virtual void ApplyTexts() = 0;
};

}  // namespace trv::ui
