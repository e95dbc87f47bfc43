#pragma once
// CDeviceCommands: the whole-device commands of the main window (Read all, Save all, Save
// modified, Set defaults) and the configuration files (Save to file, Load from file), run page by
// page in the window's order. Each page's device work runs in its own progress window, so every
// step returns when its operation has ended; a failed step does not stop the next, a cancelled
// one ends the command (on a silent line each page would otherwise wait out its own time-outs,
// and the user would cancel window after window). The failures
// of Read all and Save all are told in one message box when the command ends, with what to do.
//
// A command started while another runs (an automatic Read all arriving during Save all's
// progress window) is ignored: the pages are never read and written at the same time.

#include <QObject>
#include <functional>
#include <initializer_list>
#include <string>

namespace trv::ui {

class CConfiguratorPage;
class CSynchronizationDlg;

// The parts of the window that edit the device configuration, by their role.
struct SConfiguratorPages {
    CConfiguratorPage* panel = nullptr;     // the communication panel: network parameters
    CConfiguratorPage* channels = nullptr;  // the archive channel table
    CConfiguratorPage* common = nullptr;    // common parameters, schedule and signature key
    CConfiguratorPage* inputs = nullptr;    // the current inputs
    CSynchronizationDlg* synchronization = nullptr;  // settings only, no device copy
};

class CDeviceCommands : public QObject {
    Q_OBJECT
public:
    // identify posts the identification request (Read all refreshes the title with it).
    CDeviceCommands(const SConfiguratorPages& pages, std::function<void()> identify, QObject* parent);

    // Each returns false when it did not run: another command was running, or (Read all) polling
    // is off, or (Save all) a page holds an invalid field.
    bool ReadAll();
    bool SaveAll(bool modifiedOnly);
    bool SetDefaults();
    // Save to file: the pages' fields are written to the file; the configuration in use, with its
    // device copies and so every mark, stays as it was. False when the file could not be written.
    bool SaveToFile(const std::string& path);
    // Load from file: the pages show the file's values, marked where they differ from the device
    // copies in use, which stay as they were. False when the file could not be read.
    bool LoadFromFile(const std::string& path);

    // The configuration pages store their fields into the configuration (the window closes and
    // settings.cfg is written from it; the synchronization settings are stored by their Apply).
    void StoreAll();

    bool Running() const { return running_; }

private:
    // The configuration pages in the order Set defaults, store and show go through them.
    template <typename Step>
    void ForEachPage(Step step);
    // Runs the steps in turn until the user cancels a progress window of one of them.
    static void RunUntilCancelled(std::initializer_list<std::function<void()>> steps);

    SConfiguratorPages pages_;
    std::function<void()> identify_;
    bool running_ = false;
};

}  // namespace trv::ui
