#include "ui/shell/device_commands.h"

#include <utility>

#include "settings/configuration.h"
#include "ui/configurator/configurator_page.h"
#include "ui/shell/sync_page.h"
#include "ui/widgets/device_request_window.h"
#include "ui/widgets/long_run_dialog.h"

namespace trv::ui {

namespace {

// Holds the running flag for the length of one command.
class CRunning {
public:
    explicit CRunning(bool& flag) : flag_(flag) { flag_ = true; }
    ~CRunning() { flag_ = false; }
    CRunning(const CRunning&) = delete;
    CRunning& operator=(const CRunning&) = delete;

private:
    bool& flag_;
};

}  // namespace

CDeviceCommands::CDeviceCommands(const SConfiguratorPages& pages, std::function<void()> identify, QObject* parent)
    : QObject(parent), pages_(pages), identify_(std::move(identify)) {}

template <typename Step>
void CDeviceCommands::ForEachPage(Step step) {
    // The common parameters before the channel table: the table's columns follow the device mode
    // the common parameters page shows.
    for (CConfiguratorPage* page : {pages_.panel, pages_.common, pages_.channels, pages_.inputs}) step(*page);
}

void CDeviceCommands::RunUntilCancelled(std::initializer_list<std::function<void()>> steps) {
    const std::uint64_t cancels = CLongRunDlgBase::UserCancels();
    for (const std::function<void()>& step : steps) {
        if (CLongRunDlgBase::UserCancels() != cancels) return;
        step();
    }
}

bool CDeviceCommands::ReadAll() {
    if (running_ || !GetConfiguration()->PollingEnabled) return false;
    const CRunning running(running_);
    const CDeviceFailureReport failures(pages_.channels->window(), "IDS_READ_ALL_INCOMPLETE");
    RunUntilCancelled({[this] { pages_.channels->Read(); }, identify_, [this] { pages_.inputs->Read(); },
                       [this] { pages_.common->Read(); }, [this] { pages_.panel->Read(); }});
    return true;
}

bool CDeviceCommands::SaveAll(bool modifiedOnly) {
    if (running_) return false;
    const CRunning running(running_);
    bool valid = true;
    ForEachPage([&](CConfiguratorPage& page) { valid = page.Validate() && valid; });
    if (!valid) return false;
    const CDeviceFailureReport failures(pages_.channels->window(), "IDS_SAVE_ALL_INCOMPLETE");
    // The network parameters first: the pages after them talk at the new speed and address.
    RunUntilCancelled({[&] { pages_.panel->Save(modifiedOnly); }, [&] { pages_.common->Save(modifiedOnly); },
                       [&] { pages_.channels->Save(modifiedOnly); }, [&] { pages_.inputs->Save(modifiedOnly); }});
    return true;
}

bool CDeviceCommands::SetDefaults() {
    if (running_) return false;
    const CRunning running(running_);
    ForEachPage([](CConfiguratorPage& page) { page.Defaults(); });
    return true;
}

void CDeviceCommands::StoreAll() {
    ForEachPage([](CConfiguratorPage& page) { page.StoreConfiguration(); });
}

bool CDeviceCommands::SaveToFile(const std::string& path) {
    if (running_) return false;
    const CRunning running(running_);
    CConfigurationData* configuration = GetConfiguration();
    const auto inUse = configuration->Clone();
    StoreAll();
    pages_.synchronization->Store();  // a file keeps what the page shows, applied or not
    const bool saved = SaveConfiguration(*configuration, path);
    configuration->Restore(*inUse);
    return saved;
}

bool CDeviceCommands::LoadFromFile(const std::string& path) {
    if (running_) return false;
    const CRunning running(running_);
    CConfigurationData* configuration = GetConfiguration();
    const auto inUse = configuration->Clone();
    if (!LoadConfiguration(*configuration, path)) return false;
    ForEachPage([](CConfiguratorPage& page) { page.ShowConfiguration(); });
    pages_.synchronization->Load();
    // The file's values stay in the fields; the device copies and runtime state are the ones in
    // use before, so exactly the fields that differ from the device show as modified.
    configuration->Restore(*inUse);
    ForEachPage([](CConfiguratorPage& page) { page.Remark(); });
    return true;
}

}  // namespace trv::ui
