/*
 * Tests the configuration store: its defaults, saving and loading a .cfg file in a per-process
 * temporary folder, the rules by which loading reads each value, and the process-wide instance.
 * Most file tests save a configuration, load it into another and compare, either field by field or
 * by saving again and comparing bytes. Loading changes only the values whose elements it finds, so
 * a small fragment file tests one reading rule at a time against a fresh configuration. Saving is
 * checked for exact element order and number forms, for failing when the folder cannot take a new
 * file, and for where the settings file goes.
 */
#include "settings/configuration.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/paths.h"
#include "settings/localization.h"

namespace trv {
namespace {
namespace fs = std::filesystem;

// The test executable has no language files beside it, so every text is the built-in one.
class ConfigurationFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps apart the folders of test processes that run at the same time;
        // TearDown removes the whole folder.
        dir_ = fs::temp_directory_path() / ("trv-config-" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }
    std::string Write(const std::string& name, const std::string& content) {
        // The stream is a temporary, so it is closed and flushed at the end of this statement,
        // before the path is returned.
        std::ofstream(PathOf(name), std::ios::binary) << content;
        return PathOf(name);
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Loads a file whose document element holds the given children into a fresh configuration.
    std::unique_ptr<CConfigurationData> LoadFragment(const std::string& children) {
        // Cloning a fresh default object gives a heap configuration with default values, owned by
        // the caller.
        auto config = CConfigurationData().Clone();
        // EXPECT is used here, not ASSERT, because ASSERT_* works only in functions returning void
        // and this one returns the configuration.
        EXPECT_TRUE(LoadConfiguration(*config, Write("fragment.cfg", "<config>" + children + "</config>")));
        return config;
    }

    fs::path dir_;
};

// Sets the saved values away from their defaults, with the values of each channel and input
// derived from its index so that a shifted or swapped entry shows up. For example, channel 6 gets
// protocol 6, net address 7, delay 600, bound -1.25 and index 6.
void FillWithNonDefaults(CConfigurationData& c) {
    c.language = "English";
    c.prev_language = "Russian";
    c.com_port = "/dev/serial/by-id/usb-FTDI_FT232R_A1B2-if00-port0";
    c.connection_type = 2;
    c.port_speed = 9;
    c.device_address = 65535;
    c.call_delay = 7;
    c.phone_number = "+7 (812) 555-01-02";
    c.modem_delay = 2500;
    c.modem_baud_rate = 5;
    c.port_speed_arch = 8;
    c.device_address_arch = 247;
    c.call_delay_arch = 3;
    c.stop_bits_count = 1;
    c.parity = 2;
    c.mode = 3;
    c.polling_interval = 500;
    c.archive_period = 60;
    c.overflow_behavior = 1;
    c.clock_correction = -12;
    c.master_spy = 30;
    c.digital_signature = 1;
    c.operational_data_read_interval = 2000;
    c.modem_repeat_count = 9;
    c.timeheader = "Time";
    for (int i = 0; i < kChannelCount; ++i) {
        CChanelData& ch = c.channels[i];
        ch.archiving_state = i % 2;
        ch.name = i % 3 ? "Flow " + std::to_string(i) : "Давление №" + std::to_string(i);
        // Names read from a device may hold any byte of its code page.
        if (i == 7) ch.name = "Pump\r\n2\r";
        // A name made only of spaces must come back unchanged, not trimmed away.
        if (i == 8) ch.name = "  ";
        ch.protocol = i % 7;
        ch.net_address = 1 + i;
        ch.delay = 100 * i;
        ch.datatype = i % 13;
        ch.format_float_digits = static_cast<std::int16_t>(-3 + i % 7);
        ch.crash = (i / 2) % 2;
        ch.bound = 0.125f * static_cast<float>(i) - 2.0f;
        ch.function = i % 2;
        ch.register_address = 40000 + i;
        ch.chain = i % 4;
        ch.address_length = i % 2;
        ch.hash = 1000 + i;
        ch.in_use = (i + 1) % 2;
        ch.index = i == 5 ? 65535 : i;
    }
    for (int i = 0; i < kCurrentInputCount; ++i) {
        CCurrentChannelData& input = c.currentChannels[i];
        input.meter_range = i % 3;
        input.filter = static_cast<std::uint16_t>(10 * i);
        input.min_phisical = -1.5f * static_cast<float>(i);
        input.max_phisical = 250.25f + static_cast<float>(i);
    }
    c.schedule.continuous = false;
    c.schedule.ranges[1] = {false, 1, 2, 3, 4, 5, 6};
    // The folder holds Cyrillic letters and a trailing carriage return, and both must come back
    // unchanged.
    c.synchronization = {true, true, true, 0.5f, "/srv/логгер/card\r", 2};
}

// A configuration made for a look (a preview of a .cfg file) leaves the program's language
// alone: from a state without a selection, there is still none.
TEST_F(ConfigurationFileTest, MakingAConfigurationSelectsNoLanguage) {
    // Destroying the localization first removes any language that an earlier test selected.
    DestroyLocalization();
    CConfigurationData c;
    EXPECT_EQ(GetLocalization()->GetCurrentLanguage(), "");
}

TEST_F(ConfigurationFileTest, DefaultsWithoutSettingsFile) {
    CConfigurationData c;
    EXPECT_EQ(c.com_port, "COM1");
    EXPECT_EQ(c.device_address, 16);
    EXPECT_EQ(c.port_speed, 3);
    EXPECT_EQ(c.modem_repeat_count, 4);
    ASSERT_EQ(c.channels.size(), 64u);
    ASSERT_EQ(c.currentChannels.size(), 4u);
    EXPECT_EQ(c.channels[0].name, "Канал 1");
    EXPECT_EQ(c.channels[63].name, "Канал 64");
    EXPECT_EQ(c.channels[0].index, 65535);
    EXPECT_EQ(c.timeheader, "Время");
    // The schedule is compared with a default-constructed one and also with known numbers, such as
    // range 3 running from hour 18 to 23.
    EXPECT_EQ(c.schedule, CArchivingScheduleParameters());
    EXPECT_EQ(c.schedule.ranges[3].startHour, 18);
    EXPECT_EQ(c.schedule.ranges[3].endHour, 23);
    EXPECT_TRUE(c.schedule.continuous);
    EXPECT_EQ(c.synchronization, SSynchronizationSettings());
}

TEST_F(ConfigurationFileTest, SavedFileHasTheElementTreeInOrderAndTextForms) {
    CConfigurationData c;
    // 0.5 is set so the file shows the period's text form: "0.5", while other floats are written
    // with six decimals (0.000000).
    c.synchronization.period = 0.5f;
    ASSERT_TRUE(SaveConfiguration(c, PathOf("default.cfg")));
    const std::string text = Read(PathOf("default.cfg"));
    // rfind with position 0 can only match at the start, so this checks that the file begins with
    // these elements in this order.
    EXPECT_EQ(text.rfind("<config><language></language><prev_language></prev_language>"
                         "<com_port>COM1</com_port><connection_type>1</connection_type>"
                         "<port_speed>3</port_speed><device_address>16</device_address>", 0), 0u)
        << text.substr(0, 300);
    EXPECT_NE(text.find("<modem_repeat_count>4</modem_repeat_count><timeheader>Время</timeheader>"
                        "<archiving_settings><archiving_channel><archiving_state>0</archiving_state>"
                        "<name>Канал 1</name><protocol>0</protocol><net_address>16</net_address>"
                        "<delay>1000</delay><datatype>0</datatype><format_float_digits>0</format_float_digits>"
                        "<crash>0</crash><bound>0.000000</bound><function>0</function>"
                        "<register_address>0</register_address><chain>0</chain>"
                        "<address_length>0</address_length><hash>0</hash><in_use>0</in_use>"
                        "<index>65535</index></archiving_channel>"), std::string::npos);
    EXPECT_NE(text.find("<current_settings><current_channel><meter_range>0</meter_range>"
                        "<filter>100</filter><min_phisical>0.000000</min_phisical>"
                        "<max_phisical>100.000000</max_phisical></current_channel>"), std::string::npos);
    // Times are written as hour:minute:second without leading zeros, such as 0:0:0 and 5:0:0. The
    // flag's element is spelled "continious".
    EXPECT_NE(text.find("<archiving_schedule><continious>1</continious><ranges><range>"
                        "<enabled>1</enabled><start>0:0:0</start><end>5:0:0</end></range>"), std::string::npos);
    EXPECT_NE(text.find("<synchronization><on_start>0</on_start><background>0</background>"
                        "<periodical>0</periodical><period>0.5</period><folder></folder>"
                        "<files>0</files><passes>1</passes></synchronization></config>"), std::string::npos);
}

TEST_F(ConfigurationFileTest, EveryValueRoundTripsByteForByte) {
    CConfigurationData original;
    FillWithNonDefaults(original);
    ASSERT_TRUE(SaveConfiguration(original, PathOf("a.cfg")));
    CConfigurationData loaded;
    ASSERT_TRUE(LoadConfiguration(loaded, PathOf("a.cfg")));
    ASSERT_TRUE(SaveConfiguration(loaded, PathOf("b.cfg")));
    // Saving the loaded copy must give the same bytes, which shows whether any value loads
    // differently from how it was saved.
    EXPECT_EQ(Read(PathOf("a.cfg")), Read(PathOf("b.cfg")));
    for (int i = 0; i < kChannelCount; ++i) EXPECT_EQ(loaded.channels[i], original.channels[i]) << i;
    EXPECT_EQ(loaded.currentChannels, original.currentChannels);
    EXPECT_EQ(loaded.schedule, original.schedule);
    EXPECT_EQ(loaded.synchronization, original.synchronization);
    EXPECT_EQ(loaded.com_port, original.com_port);
    EXPECT_EQ(loaded.clock_correction, -12);
}

TEST_F(ConfigurationFileTest, MissingOrBrokenFilesChangeNothing) {
    CConfigurationData c;
    FillWithNonDefaults(c);
    // The comma operator saves first and then reads, so this gives the text of the filled
    // configuration to compare with at the end.
    const std::string before = (SaveConfiguration(c, PathOf("before.cfg")), Read(PathOf("before.cfg")));
    // Three files that must each fail to load: one that does not exist, one cut off inside an
    // element, and one of non-text bytes.
    for (const std::string& path : {PathOf("missing.cfg"), Write("broken.cfg", "<config><com_port>x"),
                                    Write("binary.cfg", "\x01\x02\xFF")}) {
        EXPECT_FALSE(LoadConfiguration(c, path)) << path;
    }
    // A file of zeros (left by a power loss on some file systems) changes nothing either.
    LoadConfiguration(c, Write("zeros.cfg", std::string(4096, '\0')));
    // Well-formed but useless files load and change nothing.
    EXPECT_TRUE(LoadConfiguration(c, Write("empty.cfg", "")));
    EXPECT_TRUE(LoadConfiguration(c, Write("other.cfg", "<something><else>1</else></something>")));
    ASSERT_TRUE(SaveConfiguration(c, PathOf("after.cfg")));
    // Equal text after all these loads means that none of them changed a value.
    EXPECT_EQ(Read(PathOf("after.cfg")), before);
}

TEST_F(ConfigurationFileTest, ReadingRulesForScalars) {
    auto c = LoadFragment("<DEVICE_ADDRESS>70000</DEVICE_ADDRESS><port_speed>9 fast</port_speed>"
                          "<call_delay>nonsense</call_delay><com_port>ttyUSB0</com_port>"
                          "<clock_correction>-20</clock_correction><modem_delay>-1</modem_delay>");
    // 70000 does not fit in 16 bits and wraps: 70000 - 65536 = 4464. The upper-case element name
    // is read like the lower-case one.
    EXPECT_EQ(c->device_address, 4464);
    // A number followed by text keeps the number, while text with no leading number gives 0.
    EXPECT_EQ(c->port_speed, 9);
    EXPECT_EQ(c->call_delay, 0);
    EXPECT_EQ(c->com_port, "ttyUSB0");
    EXPECT_EQ(c->clock_correction, -20);
    // -1 wraps to 65535 in the same way.
    EXPECT_EQ(c->modem_delay, 65535);
    EXPECT_EQ(c->modem_repeat_count, 4) << "absent elements keep their values";
}

TEST_F(ConfigurationFileTest, DocumentElementMayHaveAnyName) {
    CConfigurationData c;
    // The document element here is named Settings, and its child is still read.
    ASSERT_TRUE(LoadConfiguration(c, Write("x.cfg", "<Settings><com_port>COM7</com_port></Settings>")));
    EXPECT_EQ(c.com_port, "COM7");
}

TEST_F(ConfigurationFileTest, ChannelsPresentChangeOnlyThemselves) {
    std::string channels = "<archiving_settings>";
    for (int i = 0; i < 10; ++i)
        channels += "<archiving_channel><net_address>" + std::to_string(100 + i) +
                    "</net_address><index>3</index></archiving_channel>";
    channels += "</archiving_settings>";
    auto c = LoadFragment(channels);
    EXPECT_EQ(c->channels[0].net_address, 100);
    EXPECT_EQ(c->channels[9].net_address, 109);
    EXPECT_EQ(c->channels[9].index, 3) << "index is data of the channel, not its position";
    EXPECT_EQ(c->channels[0].name, "Канал 1") << "absent values stay";
    // Channel 10 and later had no element, so they keep their defaults, such as net address 16.
    EXPECT_EQ(c->channels[10].net_address, 16);
    EXPECT_EQ(c->channels[63].index, 65535);
}

TEST_F(ConfigurationFileTest, ChannelsBeyondThe64thAreIgnored) {
    std::string channels = "<archiving_settings>";
    // 70 channel elements, each with a hash equal to its position.
    for (int i = 0; i < 70; ++i) channels += "<archiving_channel><hash>" + std::to_string(i) + "</hash></archiving_channel>";
    auto c = LoadFragment(channels + "</archiving_settings>");
    ASSERT_EQ(c->channels.size(), 64u);
    // Channel 63 holds hash 63, so the 64th element was used and elements 64 to 69 overwrote
    // nothing.
    EXPECT_EQ(c->channels[63].hash, 63);
}

TEST_F(ConfigurationFileTest, ScheduleFlagsAreOnlyOnForOneAndTimesNeedThreeNumbers) {
    auto c = LoadFragment("<archiving_schedule><continious>true</continious><ranges>"
                          "<range><enabled>1</enabled><start>7:30</start><end>8:15:20</end></range>"
                          "<range><enabled>yes</enabled><start>x</start><end>9:0:0</end></range>"
                          "</ranges></archiving_schedule>");
    // Only 1 turns a flag on. Text such as true, yes or on turns it off, even when it was on
    // before.
    EXPECT_FALSE(c->schedule.continuous);
    const SScheduleRange& r0 = c->schedule.ranges[0];
    EXPECT_TRUE(r0.enabled);
    EXPECT_EQ(r0.startHour, 0) << "two numbers leave the start unchanged";
    EXPECT_EQ(r0.endHour, 8);
    EXPECT_EQ(r0.endMinute, 15);
    EXPECT_EQ(r0.endSecond, 20);
    EXPECT_FALSE(c->schedule.ranges[1].enabled);
    // "x" is not three numbers, so range 1 keeps its default start hour of 6, while its enabled
    // flag is still read.
    EXPECT_EQ(c->schedule.ranges[1].startHour, 6);
    EXPECT_TRUE(c->schedule.ranges[2].enabled) << "absent ranges stay";
}

TEST_F(ConfigurationFileTest, SynchronizationValues) {
    auto c = LoadFragment("<synchronization><on_start>1</on_start><periodical>on</periodical>"
                          "<period>2.7</period><folder>/data/card</folder><files>abc</files>"
                          "<passes>0</passes></synchronization>");
    EXPECT_TRUE(c->synchronization.on_start);
    EXPECT_FALSE(c->synchronization.periodical);
    EXPECT_FLOAT_EQ(c->synchronization.period, 2.7f);
    EXPECT_EQ(c->synchronization.folder, "/data/card");
    // Text that is not a number gives 0 files, and a pass count of 0 is raised to 1.
    EXPECT_EQ(c->synchronization.files, 0u);
    EXPECT_EQ(c->synchronization.passes, 1u) << "at least one pass";
    ASSERT_TRUE(SaveConfiguration(*c, PathOf("s.cfg")));
    // The loaded period is 2.7, yet the file gets 2, while the 0.5 of the earlier test was written
    // as 0.5.
    EXPECT_NE(Read(PathOf("s.cfg")).find("<period>2</period>"), std::string::npos);
}

TEST_F(ConfigurationFileTest, AnyPeriodAFileHoldsIsWrittenBackAsItWasRead) {
    // Values beyond float range, infinities, NaN and a negative number: whatever the first save
    // writes, loading it and saving again must give the same bytes.
    for (const char* period : {"4000000000", "1e30", "inf", "nan", "-3"}) {
        auto c = LoadFragment(std::string("<synchronization><period>") + period + "</period></synchronization>");
        ASSERT_TRUE(SaveConfiguration(*c, PathOf("p1.cfg")));
        CConfigurationData again;
        ASSERT_TRUE(LoadConfiguration(again, PathOf("p1.cfg")));
        ASSERT_TRUE(SaveConfiguration(again, PathOf("p2.cfg")));
        EXPECT_EQ(Read(PathOf("p1.cfg")), Read(PathOf("p2.cfg"))) << period;
    }
}

TEST_F(ConfigurationFileTest, CyrillicTimeHeaderGivesWayToTheCurrentLanguage) {
    // The current language's text for the time header; here that is the built-in text, because no
    // language files exist.
    const std::string expected = GetLocalization()->GetText("IDS_TIME_HEADER", 285);
    auto latin = LoadFragment("<timeheader>Time UTC</timeheader>");
    EXPECT_EQ(latin->timeheader, "Time UTC");
    auto cyrillic = LoadFragment("<timeheader>Время (мск)</timeheader>");
    // A letter or sign from the upper half of the code page, whether Cyrillic or №, makes the
    // loaded header give way to the language's text, while a plain Latin header is kept.
    EXPECT_EQ(cyrillic->timeheader, expected);
    auto sign = LoadFragment("<timeheader>Time №</timeheader>");
    EXPECT_EQ(sign->timeheader, expected) << "a sign of the code page's upper half counts too";
}

TEST_F(ConfigurationFileTest, SavedFileReplacesTheOldOneOnlyWhenComplete) {
    CConfigurationData c;
    const std::string target = Write("keep.cfg", "<config><com_port>COM9</com_port></config>");
    // The folder becomes read-only while the target file stays writable. The save is expected to
    // fail and to leave the old content in place.
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    const bool saved = SaveConfiguration(c, target);
    // Permissions are restored before any check so that TearDown can always remove the folder.
    fs::permissions(dir_, fs::perms::owner_all);
    if (geteuid() != 0) {  // root may write anyway
        EXPECT_FALSE(saved) << "a failed save must be reported";
        EXPECT_EQ(Read(target), "<config><com_port>COM9</com_port></config>");
    }
}

TEST_F(ConfigurationFileTest, SettingsFileGoesToTheSettingsFolder) {
    const char* old = getenv("XDG_CONFIG_HOME");
    const std::string saved = old ? old : "";
    // The settings file's location follows XDG_CONFIG_HOME, which is pointed into the test folder
    // here and restored at the end.
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    CConfigurationData c;
    c.com_port = "ttyS3";
    EXPECT_TRUE(WriteSettingsFile(c));
    CConfigurationData back;
    // GetAppDataPath(true) gives the path of the settings file that WriteSettingsFile wrote.
    EXPECT_TRUE(LoadConfiguration(back, GetAppDataPath(true)));
    EXPECT_EQ(back.com_port, "ttyS3");
    // A settings folder that cannot be created is reported, not fatal.
    Write("file-in-the-way", "x");
    // With a regular file in the folder's place, the settings folder cannot be created under it.
    setenv("XDG_CONFIG_HOME", PathOf("file-in-the-way").c_str(), 1);
    EXPECT_FALSE(WriteSettingsFile(c));
    // Puts the variable back, or removes it if it was unset before the test.
    old ? setenv("XDG_CONFIG_HOME", saved.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
}

TEST(Configuration, SpeedFromBaudRate) {
    CConfigurationData c;
    // 115200 gives speed code 9 and 1200 gives code 0. 9601 is not a known rate, so it is refused
    // and the code stays as it was.
    EXPECT_TRUE(c.SetPortSpeedFromBaudRate(115200));
    EXPECT_EQ(c.port_speed, 9);
    EXPECT_TRUE(c.SetPortSpeedFromBaudRate(1200));
    EXPECT_EQ(c.port_speed, 0);
    EXPECT_FALSE(c.SetPortSpeedFromBaudRate(9601));
    EXPECT_EQ(c.port_speed, 0);
}

TEST(Configuration, CloneCopiesRuntimeStateAndDeviceCopies) {
    CConfigurationData c;
    // Runtime flags and device-copy markers are set along with a channel name, and the clone must
    // carry all of them.
    c.runMode = 1;
    c.ConnectionStarted = true;
    c.GlobalParamsCopyValid = true;
    c.ChannelCopyValid[17] = true;
    c.errorLogSuppression = 5;
    c.channels[3].name = "Pump";
    const auto copy = c.Clone();
    EXPECT_EQ(copy->runMode, 1);
    EXPECT_TRUE(copy->ConnectionStarted);
    EXPECT_TRUE(copy->GlobalParamsCopyValid);
    EXPECT_TRUE(copy->ChannelCopyValid[17]);
    EXPECT_EQ(copy->errorLogSuppression, 5);
    EXPECT_EQ(copy->channels[3].name, "Pump");
}

TEST(Configuration, RestoreTakesBackEveryValueInTheSameObject) {
    CConfigurationData c;
    c.channels[3].name = "Pump";
    c.GlobalParamsCopyValid = true;
    const auto saved = c.Clone();
    c.channels[3].name = "Valve";
    c.mode = 2;
    c.GlobalParamsCopyValid = false;
    // Restore copies every value from the snapshot into this same object: the name and the flag
    // come back, and mode returns to the 0 the snapshot held.
    c.Restore(*saved);
    EXPECT_EQ(c.channels[3].name, "Pump");
    EXPECT_EQ(c.mode, 0);
    EXPECT_TRUE(c.GlobalParamsCopyValid);
}

TEST(Configuration, ProcessWideInstanceIsCreatedOnceAndReplaceable) {
    // Starting with no instance makes the eight threads race to create one; a single distinct
    // pointer among them means it was created only once.
    DestroyConfiguration();
    std::vector<std::thread> threads;
    std::vector<CConfigurationData*> seen(8);
    for (int i = 0; i < 8; ++i) threads.emplace_back([&, i] { seen[i] = GetConfiguration(); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(std::set<CConfigurationData*>(seen.begin(), seen.end()).size(), 1u);
    auto snapshot = GetConfiguration()->Clone();
    snapshot->com_port = "snapshot";
    // SetConfiguration takes over the clone, and GetConfiguration returns it from then on.
    SetConfiguration(std::move(snapshot));
    EXPECT_EQ(GetConfiguration()->com_port, "snapshot");
    DestroyConfiguration();
    DestroyConfiguration();  // twice is harmless
}

}  // namespace
}  // namespace trv
