// The whole-device commands and the configuration files, page by page: the window's order of
// the steps, Save all stopping before any write when a page is invalid, a command arriving while
// another runs being ignored, and the files leaving the configuration in use (its device copies,
// so the marks) as it was.

#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "settings/configuration.h"
#include "ui/configurator/configurator_page.h"
#include "ui/shell/device_commands.h"
#include "ui/shell/sync_page.h"
#include "ui_test_support.h"

using trv::GetConfiguration;
using trv::test::CWindowTestHome;
using trv::ui::CConfiguratorPage;
using trv::ui::CDeviceCommands;

namespace {

using Log = std::vector<std::string>;

// A page that writes what is asked of it into the log and runs a hook for the steps a test
// gives one.
class CRecordingPage : public CConfiguratorPage {
public:
    // Keeps a reference to the log, so the log must outlive the page; SPages declares the log
    // before the pages, so it is built first.
    CRecordingPage(std::string name, Log& log) : name_(std::move(name)), log_(log) {}

    // What Validate answers; a test sets it to false to make Save all stop before any write.
    bool valid = true;
    // Optional hooks that run right after the step is logged, so a test can look at the
    // configuration at that moment or call back into the commands.
    std::function<void()> onRead, onShow, onStore, onRemark;

    void Read() override { Record("Read", onRead); }
    // Save has no hook and logs one entry whose suffix depends on the mode, e.g.
    // "panel.SaveModified" when modifiedOnly is true.
    void Save(bool modifiedOnly) override { log_.push_back(name_ + (modifiedOnly ? ".SaveModified" : ".Save")); }
    // Logs every call, so a test can count validations even when a page fails.
    bool Validate() override {
        log_.push_back(name_ + ".Validate");
        return valid;
    }
    void Defaults() override { Record("Defaults", nullptr); }
    void ShowConfiguration() override { Record("Show", onShow); }
    void StoreConfiguration() override { Record("Store", onStore); }
    void Remark() override { Record("Remark", onRemark); }
    // Does nothing and logs nothing, so it never appears in the expected sequences.
    void ApplyTexts() override {}

private:
    // Logs "name.step" before the hook runs, so anything the hook logs comes after its own entry.
    void Record(const char* step, const std::function<void()>& hook) {
        log_.push_back(name_ + "." + step);
        if (hook) hook();
    }

    std::string name_;
    Log& log_;
};

// The four configuration pages, the synchronization page and the commands over them.
struct SPages {
    Log log;
    CRecordingPage panel{"panel", log}, channels{"channels", log}, common{"common", log}, inputs{"inputs", log};
    trv::ui::CSynchronizationDlg synchronization;
    // The commands get the four recording pages and the synchronization page, an identify callback
    // that only logs "identify", and nullptr as the third argument.
    CDeviceCommands commands{{&panel, &channels, &common, &inputs, &synchronization},
                             [this] { log.push_back("identify"); }, nullptr};
};

// Keeps the entries that end with the step, in log order; e.g. ".Read" on {"channels.Read",
// "identify", "inputs.Read"} keeps the two reads.
Log Only(const Log& log, const std::string& step) {
    Log found;
    for (const std::string& entry : log)
        if (entry.ends_with(step)) found.push_back(entry);
    return found;
}

}  // namespace

class DeviceCommandsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { trv::test::PrepareWindowTests(); }

    void readAllReadsThePagesInTheWindowsOrderOnlyWhilePolling() {
        CWindowTestHome home;
        SPages pages;
        // With polling off, Read all is expected to fail without calling any page and without
        // identify.
        GetConfiguration()->PollingEnabled = false;
        QVERIFY(!pages.commands.ReadAll());
        QVERIFY(pages.log.empty());
        GetConfiguration()->PollingEnabled = true;
        QVERIFY(pages.commands.ReadAll());
        // Expected order: channels first, identify right after it, then inputs, common and panel,
        // which is not the order in which the pages were handed to the commands.
        QCOMPARE(pages.log, (Log{"channels.Read", "identify", "inputs.Read", "common.Read", "panel.Read"}));
    }

    // Rows: a full save, a modified-only save, and an invalid common page that must leave no save
    // at all in the log.
    void saveAllWritesNetworkParametersFirstAndNothingWhenAPageIsInvalid_data() {
        QTest::addColumn<bool>("modifiedOnly");
        QTest::addColumn<bool>("commonValid");
        QTest::addColumn<Log>("saves");
        QTest::newRow("save all") << false << true
                                  << Log{"panel.Save", "common.Save", "channels.Save", "inputs.Save"};
        QTest::newRow("save modified") << true << true
                                       << Log{"panel.SaveModified", "common.SaveModified", "channels.SaveModified",
                                              "inputs.SaveModified"};
        QTest::newRow("invalid common parameters") << false << false << Log{};
    }
    // The expected saves put panel first, then common, channels and inputs.
    void saveAllWritesNetworkParametersFirstAndNothingWhenAPageIsInvalid() {
        QFETCH(bool, modifiedOnly);
        QFETCH(bool, commonValid);
        QFETCH(Log, saves);
        CWindowTestHome home;
        SPages pages;
        pages.common.valid = commonValid;
        QCOMPARE(pages.commands.SaveAll(modifiedOnly), commonValid);
        Log written;
        // Keeps the save entries only, dropping the validations logged among them.
        for (const std::string& entry : pages.log)
            if (entry.find(".Save") != std::string::npos) written.push_back(entry);
        QCOMPARE(written, saves);
        // Every row expects all four pages to be validated, even the row where common is invalid.
        QCOMPARE(Only(pages.log, ".Validate").size(), std::size_t{4});
    }

    // Notifications are handled inside a progress window's loop: an automatic Read all due then
    // must not start inside the running command.
    void aCommandArrivingWhileAnotherRunsIsIgnored() {
        CWindowTestHome home;
        GetConfiguration()->PollingEnabled = true;
        SPages pages;
        // Starts true so the test fails if the hook never runs.
        bool nestedRan = true;
        // Runs inside the outer Read all; each nested command is expected to return false, and ||
        // stops at the first one that returns true.
        pages.channels.onRead = [&] {
            nestedRan = pages.commands.ReadAll() || pages.commands.SaveAll(false) || pages.commands.SetDefaults() ||
                        pages.commands.LoadFromFile(home.SettingsFile());
        };
        QVERIFY(pages.commands.ReadAll());
        QVERIFY(!nestedRan);
        // Only the four page reads: the nested Read all added none.
        QCOMPARE(Only(pages.log, ".Read").size(), std::size_t{4});
        QVERIFY(!pages.commands.Running());
        // Once the outer command has ended, a new command runs normally.
        QVERIFY(pages.commands.SetDefaults());
        QCOMPARE(Only(pages.log, ".Defaults"), (Log{"panel.Defaults", "common.Defaults", "channels.Defaults", "inputs.Defaults"}));
    }

    void saveToFileWritesTheFieldsAndKeepsTheConfigurationInUse() {
        CWindowTestHome home;
        SPages pages;
        trv::CConfigurationData* inUse = GetConfiguration();
        // The configuration in use holds mode 0 with a valid device copy; the store hook puts 2
        // into it, so the file must get 2 while the in-use values come back afterwards.
        inUse->mode = 0;
        inUse->GlobalParamsCopyValid = true;
        pages.common.onStore = [inUse] { inUse->mode = 2; };  // the page's field differs from the device
        // Typed into the page's field but never applied; it must reach the file and leave the
        // in-use folder empty.
        pages.synchronization.findChild<QLineEdit*>("folder")->setText("/srv/logger");  // not applied
        const std::string file = home.Path().toStdString() + "/logger.cfg";
        QVERIFY(pages.commands.SaveToFile(file));
        trv::CConfigurationData saved;
        QVERIFY(trv::LoadConfiguration(saved, file));
        QCOMPARE(saved.mode, 2);
        QCOMPARE(saved.synchronization.folder, std::string("/srv/logger"));
        QCOMPARE(inUse->synchronization.folder, std::string());
        QCOMPARE(GetConfiguration(), inUse);
        QCOMPARE(inUse->mode, 0);
        QVERIFY(inUse->GlobalParamsCopyValid);
        // Saving to a file must not mark any page again.
        QVERIFY(Only(pages.log, ".Remark").empty());

        // A path inside a folder that does not exist makes the save fail, and mode stays 0.
        QVERIFY(!pages.commands.SaveToFile(home.Path().toStdString() + "/missing/folder/logger.cfg"));
        QCOMPARE(inUse->mode, 0);
    }

    void loadFromFileShowsTheFileAndMarksAgainstTheDeviceCopiesInUse() {
        CWindowTestHome home;
        const std::string file = home.Path().toStdString() + "/logger.cfg";
        {
            // A file whose mode and folder both differ from the configuration in use.
            trv::CConfigurationData other;
            other.mode = 2;
            other.synchronization.folder = "/srv/logger";
            QVERIFY(trv::SaveConfiguration(other, file));
        }
        SPages pages;
        trv::CConfigurationData* inUse = GetConfiguration();
        inUse->mode = 0;
        inUse->GlobalParamsCopyValid = true;
        int shown = -1, markedAgainst = -1;
        // Records what the page shows: the file's mode, 2, is expected.
        pages.common.onShow = [&] { shown = GetConfiguration()->mode; };
        // Records what the marks compare against: the in-use mode 0, with its device copy still
        // valid.
        pages.common.onRemark = [&] {
            markedAgainst = GetConfiguration()->mode;
            QVERIFY(GetConfiguration()->GlobalParamsCopyValid);
        };
        QVERIFY(pages.commands.LoadFromFile(file));
        QCOMPARE(shown, 2);
        QCOMPARE(markedAgainst, 0);
        QCOMPARE(GetConfiguration(), inUse);
        QCOMPARE(inUse->synchronization.folder, std::string());
        QCOMPARE(Only(pages.log, ".Remark").size(), std::size_t{4});
        // Compares positions in the log: inputs' Show must come before panel's Remark.
        const auto showIndex = std::find(pages.log.begin(), pages.log.end(), "inputs.Show");
        const auto remarkIndex = std::find(pages.log.begin(), pages.log.end(), "panel.Remark");
        QVERIFY2(showIndex < remarkIndex, "every page shows the file before any is marked");

        pages.log.clear();
        // A missing file fails before any page is called, so the log stays empty and mode stays 0.
        QVERIFY(!pages.commands.LoadFromFile(home.Path().toStdString() + "/none.cfg"));
        QVERIFY(pages.log.empty());
        QCOMPARE(inUse->mode, 0);
    }
};

QTEST_MAIN(DeviceCommandsTest)
#include "device_commands_test.moc"
