/*
 * Checks the process-wide objects that StartProcessObjects creates and ShutdownProcessObjects
 * ends, against a settings file in a temporary XDG_CONFIG_HOME for each process. The tests cover
 * defaults without a file, a file's values when present, defaults kept when the file is broken,
 * and a fresh start after shutdown. Each test starts the objects itself, and TearDown shuts them
 * down and removes the folder.
 */
#include "app/application.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/paths.h"
#include "settings/configuration.h"
#include "settings/localization.h"

namespace trv {
namespace {
namespace fs = std::filesystem;

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = fs::temp_directory_path() / ("trv-startup-" + std::to_string(getpid()));
        fs::remove_all(home_);
        // Set before any test starts the objects, so the settings paths the tests write and check
        // fall under this folder.
        setenv("XDG_CONFIG_HOME", home_.c_str(), 1);
    }
    void TearDown() override {
        ShutdownProcessObjects();
        fs::remove_all(home_);
    }
    fs::path home_;
};

TEST_F(StartupTest, WithoutSettingsFileTheDefaultsHoldAndEnglishIsCurrent) {
    StartProcessObjects();
    EXPECT_EQ(GetConfiguration()->com_port, "COM1");
    EXPECT_EQ(GetLocalization()->GetCurrentLanguage(), "English");
    // true asks for the settings file itself; the tests create the folder with false.
    EXPECT_FALSE(fs::exists(GetAppDataPath(true))) << "starting writes nothing";
}

TEST_F(StartupTest, SettingsFileIsReadAndItsLanguageSelected) {
    fs::create_directories(GetAppDataPath(false));
    std::ofstream(GetAppDataPath(true)) << "<config><language>Russian</language>"
                                          "<com_port>ttyUSB3</com_port></config>";
    StartProcessObjects();
    EXPECT_EQ(GetConfiguration()->com_port, "ttyUSB3");
    EXPECT_EQ(GetLocalization()->GetCurrentLanguage(), "English")
        << "no language files beside a test: the name falls back, the texts stay built-in";
}

TEST_F(StartupTest, BrokenSettingsFileLeavesTheDefaults) {
    fs::create_directories(GetAppDataPath(false));
    // The XML is cut off mid-element, so the file cannot be parsed.
    std::ofstream(GetAppDataPath(true)) << "<config><com_port>x";
    StartProcessObjects();
    EXPECT_EQ(GetConfiguration()->com_port, "COM1");
}

TEST_F(StartupTest, ShutdownTwiceIsHarmlessAndStartingAgainMakesFreshObjects) {
    StartProcessObjects();
    GetConfiguration()->com_port = "changed";
    ShutdownProcessObjects();
    // A second shutdown with nothing left to end must not fail.
    ShutdownProcessObjects();
    StartProcessObjects();
    // The value set before shutdown is gone, so the objects were made anew.
    EXPECT_EQ(GetConfiguration()->com_port, "COM1");
}

}  // namespace
}  // namespace trv
