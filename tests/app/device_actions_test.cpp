// The device actions as a field engineer meets them: the trv340 program run as a process against
// the simulated device, in the Russian language whose texts are the built-in ones, with a settings
// folder of its own. Results are checked in the text form and in the JSON document, and against
// what the simulated device holds afterwards.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

#include "json_document.h"
#include "program_run.h"
#include "test_files.h"
#include "settings/builtin_texts.h"
#include "settings/text_format.h"
#include "tests/fixture/sim_process.h"

namespace trv {
namespace {

namespace fs = std::filesystem;
using boost::property_tree::ptree;
using test::ParseJson;
using test::ProgramResult;
using test::SimProcess;
using test::RandomBytes;
using test::ReadAll;
using test::WriteFile;

// Copies the built-in text with this number into a std::string, so that it can be concatenated
// into expected output.
std::string Builtin(std::uint16_t id) { return std::string(GetBuiltinText(id)); }

// Replaces the one occurrence of from; a failure when there is none or several.
std::string ReplaceOnce(std::string text, const std::string& from, const std::string& to) {
    // On a failure the text is returned unchanged so that the test can go on. The second search
    // starts at at + 1, so overlapping occurrences also count as a second one.
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at == std::string::npos) return text;
    EXPECT_EQ(text.find(from, at + 1), std::string::npos) << from << " occurs twice";
    return text.replace(at, from.size(), to);
}

// Counts the lines that contain the text, not the occurrences; it is used on the simulator's log
// to count writes or archive entries between two points.
std::size_t Count(const std::vector<std::string>& lines, const std::string& text) {
    std::size_t n = 0;
    for (const std::string& line : lines) n += line.find(text) != std::string::npos;
    return n;
}

// Each test gets a fresh home folder holding the simulated card's content and a settings folder
// that no other run shares.
class DeviceActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = fs::temp_directory_path() / ("trv-devcli-" + std::to_string(getpid()));
        fs::remove_all(home_);
        card_ = home_ / "card";
        // Card layout used by later tests: 1000 bytes at the root, 700 bytes in ARCH/2026-11, a
        // 300-byte zip in ARCH, and an empty folder. The distinct seeds give each file its own
        // content, and get expects 700 + 300 = 1000 bytes copied from ARCH.
        WriteFile(card_ / "2026-11-04.csv", RandomBytes(1000, 1));
        WriteFile(card_ / "ARCH" / "2026-11" / "2026-11-01.csv", RandomBytes(700, 2));
        WriteFile(card_ / "ARCH" / "2026-10.zip", RandomBytes(300, 3));
        fs::create_directories(card_ / "EMPTY");
    }
    void TearDown() override { fs::remove_all(home_); }

    // Runs an action in Russian against the terminal; nothing is given but what the test adds.
    ProgramResult Run(const std::string& terminal, const std::string& action, std::vector<std::string> extra = {},
                      const std::string& signalAfter = "", int signal = 0) {
        // The action, language and port always come first, so a test's extra arguments can only
        // add to them; signalAfter and signal are passed through to RunProgram unchanged.
        std::vector<std::string> args = {"-a", action, "-l", "Russian", "-p", terminal};
        args.insert(args.end(), extra.begin(), extra.end());
        return test::RunProgram({args, (home_ / "config").string(), signalAfter, signal});
    }
    std::string Path(const std::string& name) const { return (home_ / name).string(); }

    fs::path home_, card_;
};

// ---- info, scan, ports ----

TEST_F(DeviceActionsTest, InfoShowsIdentityStateClockAndCard) {
    // With the clock held, the device reports exactly the time it was given, so the clock line can
    // be compared as text.
    SimProcess sim({.card = card_.string(), .args = {"--clock", "2026-03-05 07:08:09", "--hold-clock"}});
    ASSERT_TRUE(sim.Running()) << sim.Error();

    const ProgramResult text = Run(sim.TerminalPath(), "info");
    EXPECT_EQ(text.status, 0) << text.errors;
    for (const std::string& line : {Builtin(2025) + ": TRV-340 V1.45", Builtin(112) + ": 1.45",
                                    Builtin(215) + ": " + Builtin(220), Builtin(224) + ": " + Builtin(345),
                                    Builtin(3122) + ": 2026-03-05 07:08:09"})
        EXPECT_NE(text.output.find(line + "\n"), std::string::npos) << line << "\n" << text.output;
    // Messages go to standard error, so that standard output holds results only.
    EXPECT_EQ(text.output.find(Builtin(669)), std::string::npos);
    // The connection messages 669 and 403 come on consecutive lines of standard error.
    EXPECT_NE(text.errors.find(Builtin(669) + "\n" + Builtin(403) + "\n"), std::string::npos) << text.errors;

    const ProgramResult json = Run(sim.TerminalPath(), "info", {"--json"});
    EXPECT_EQ(json.status, 0);
    const ptree doc = ParseJson(json.output);
    EXPECT_EQ(doc.get<std::string>("action", ""), "info");
    EXPECT_EQ(doc.get<std::string>("ok", ""), "true");
    EXPECT_EQ(doc.get<std::string>("slave_id", ""), "TRV-340 V1.45");
    EXPECT_EQ(doc.get<std::string>("firmware", ""), "1.45");
    // The simulated device reports start cause 2.
    EXPECT_EQ(doc.get<int>("state.last_start_cause", -1), 2);
    EXPECT_EQ(doc.get<std::string>("state.status_flags_text", ""), Builtin(345));
    EXPECT_EQ(doc.get<std::string>("clock", ""), "2026-03-05 07:08:09");
    EXPECT_EQ(doc.get<std::string>("card.present", ""), "true");
    EXPECT_GT(doc.get<unsigned long long>("card.total_bytes", 0), 0u);
}

TEST_F(DeviceActionsTest, ScanFindsTheSpeedAndTheAnsweringAddresses) {
    // The device hears only its own speed: 9600 bit/s is tried first and in vain.
    SimProcess sim({.card = card_.string(), .args = {"--address", "33", "--speed", "115200", "--strict-speed"}});
    ASSERT_TRUE(sim.Running()) << sim.Error();

    // Only the address is given, so the speeds are tried in turn; the result line is address,
    // speed and identity, separated by tabs.
    const ProgramResult speed = Run(sim.TerminalPath(), "scan", {"-A", "33"});
    EXPECT_EQ(speed.status, 0) << speed.errors;
    EXPECT_EQ(speed.output, "33\t115200\tTRV-340 V1.45\n");

    const ProgramResult addresses =
        Run(sim.TerminalPath(), "scan", {"--addresses", "32-34", "-b", "115200", "--json"});
    EXPECT_EQ(addresses.status, 0) << addresses.errors;
    const ptree doc = ParseJson(addresses.output);
    const ptree& devices = doc.get_child("devices");
    ASSERT_EQ(devices.size(), 1u) << addresses.output;
    EXPECT_EQ(devices.front().second.get<int>("address"), 33);
    EXPECT_EQ(devices.front().second.get<int>("speed"), 115200);

    const ProgramResult none = Run(sim.TerminalPath(), "scan", {"--addresses", "40", "-b", "115200"});
    // Status 3 with nothing on standard output when no address answers.
    EXPECT_EQ(none.status, 3);
    EXPECT_EQ(none.output, "");
    EXPECT_NE(none.errors.find(Builtin(3131)), std::string::npos) << none.errors;
}

TEST_F(DeviceActionsTest, OverAModemTheNumberIsDialledFirstAndNoSpeedIsScanned) {
    SimProcess sim({.card = card_.string(), .args = {"--modem"}});
    ASSERT_TRUE(sim.Running()) << sim.Error();
    const ProgramResult info = Run(sim.TerminalPath(), "info", {"-m", "0", "--phone", "5551234", "--json"});
    EXPECT_EQ(info.status, 0) << info.errors;
    EXPECT_EQ(ParseJson(info.output).get<std::string>("slave_id", ""), "TRV-340 V1.45");
    // Confirms that the number was dialled and the modem connected before the device was asked.
    EXPECT_TRUE(sim.WaitForLog("modem CONNECT"));

    const ProgramResult scan = Run(sim.TerminalPath(), "scan", {"-m", "0", "--phone", "5551234"});
    // A scan over a modem is refused with status 1 before dialling, which is why the connection
    // message 669 never appears.
    EXPECT_EQ(scan.status, 1);
    EXPECT_NE(scan.errors.find(Builtin(3130)), std::string::npos) << scan.errors;
    EXPECT_EQ(scan.errors.find(Builtin(669)), std::string::npos) << "refused before dialling";
}

TEST_F(DeviceActionsTest, PortsAreListedAsTextAndAsJson) {
    // Listing ports needs no device or port argument.
    const ProgramResult text = test::RunProgram({{"-a", "ports"}, (home_ / "config").string(), "", 0});
    EXPECT_EQ(text.status, 0) << text.errors;
    const ProgramResult json = test::RunProgram({{"-a", "ports", "--json"}, (home_ / "config").string(), "", 0});
    EXPECT_EQ(json.status, 0);
    const ptree doc = ParseJson(json.output);
    // The same ports either way: one text line each.
    const std::size_t lines = static_cast<std::size_t>(std::count(text.output.begin(), text.output.end(), '\n'));
    EXPECT_EQ(doc.get_child("ports").size(), lines) << text.output << json.output;
}

// ---- configuration ----

TEST_F(DeviceActionsTest, ConfigRoundTripChangesExactlyTheEditedValues) {
    SimProcess sim({.card = card_.string()});
    ASSERT_TRUE(sim.Running()) << sim.Error();
    const std::string first = Path("first.cfg"), edited = Path("edited.cfg"), second = Path("second.cfg");
    ASSERT_EQ(Run(sim.TerminalPath(), "read-config", {"-o", first}).status, 0);
    // Kept as the reference for the backup file and for the second read.
    const std::string original = ReadAll(first);
    // The device's Cyrillic names were renamed when read, in the language of the run.
    EXPECT_NE(original.find("<name>" + Builtin(254) + " 1</name>"), std::string::npos);
    EXPECT_NE(original.find("<name>Flow F1</name>"), std::string::npos);

    // Each ReplaceOnce also checks that its pattern is unique in the file, so an edit cannot land
    // on the wrong element.
    std::string changed = ReplaceOnce(original, "<polling_interval>1000<", "<polling_interval>2500<");
    changed = ReplaceOnce(changed, "<name>Flow F1</name>", "<name>Поток Ф1</name>");  // renamed when read back
    changed = ReplaceOnce(changed, "<name>Level L1</name>", "<name>Level L9</name>");
    // The correction is applied once: it reaches register 0x0040 + 9 as 0xFFF4 (-12 in 16-bit
    // two's complement) but reads back as 0.
    changed = ReplaceOnce(changed, "<clock_correction>0<", "<clock_correction>-12<");  // a one-time correction
    changed = ReplaceOnce(changed, "<max_phisical>400.000000<", "<max_phisical>250.500000<");
    changed = ReplaceOnce(changed, "<end>5:0:0</end>", "<end>4:30:0</end>");
    WriteFile(edited, changed);

    const ProgramResult write = Run(sim.TerminalPath(), "write-config", {"-i", edited, "--json"});
    EXPECT_EQ(write.status, 0) << write.output << write.errors;
    const ptree doc = ParseJson(write.output);
    EXPECT_EQ(doc.get<std::string>("verified", ""), "true");
    std::set<std::string> fields;
    // Six edits give five distinct block/field keys, because both name edits are reported as
    // channel/name and the set merges them.
    for (const auto& [unused, change] : doc.get_child("changes"))
        fields.insert(change.get<std::string>("block") + "/" + change.get<std::string>("field"));
    for (const char* field : {"common/polling_interval", "common/clock_correction", "channel/name",
                              "current_input/max_phisical", "schedule/range1_end"})
        EXPECT_EQ(fields.count(field), 1u) << field;
    // What the device held before is beside the file, as read-config would have saved it.
    const fs::path backup = doc.get<std::string>("backup", "");
    EXPECT_EQ(backup.parent_path(), home_);
    EXPECT_EQ(backup.filename().string().rfind("edited.cfg.before-", 0), 0u) << backup;
    EXPECT_EQ(ReadAll(backup), original);

    ASSERT_EQ(Run(sim.TerminalPath(), "read-config", {"-o", second}).status, 0);
    // The second read equals the edited file except for the two values that do not persist as
    // written: the Cyrillic name comes back under the language's renamed form with number 7, and
    // the correction comes back as 0.
    std::string expected = ReplaceOnce(changed, "<name>Поток Ф1</name>", "<name>" + Builtin(254) + " 7</name>");
    expected = ReplaceOnce(expected, "<clock_correction>-12<", "<clock_correction>0<");
    EXPECT_EQ(ReadAll(second), expected);
    const auto state = sim.State();
    ASSERT_TRUE(state);
    // Register 0x0040 + 6 holds the polling interval, now 2500.
    EXPECT_EQ(state->Register(0x0040 + 6), 2500);
    EXPECT_EQ(state->Register(0x0040 + 9), 0xFFF4) << "the clock correction reached the device";
}

TEST_F(DeviceActionsTest, WritesTheDeviceDoesNotKeepFailTheVerificationWithStatus6) {
    // The device acknowledges every write but its common parameters and channels stay as they were.
    SimProcess sim({.card = card_.string(), .args = {"--faults", "ignore-writes=archive+channel"}});
    ASSERT_TRUE(sim.Running()) << sim.Error();
    const std::string file = Path("device.cfg");
    ASSERT_EQ(Run(sim.TerminalPath(), "read-config", {"-o", file}).status, 0);
    std::string changed = ReplaceOnce(ReadAll(file), "<polling_interval>1000<", "<polling_interval>2500<");
    changed = ReplaceOnce(changed, "<name>Level L1</name>", "<name>Level L9</name>");
    changed = ReplaceOnce(changed, "<max_phisical>400.000000<", "<max_phisical>250.500000<");
    WriteFile(file, changed);

    const ProgramResult text = Run(sim.TerminalPath(), "write-config", {"-i", file});
    // Status 6 means the write was acknowledged but reading back found differences; message 3148
    // reports it.
    EXPECT_EQ(text.status, 6) << text.output << text.errors;
    EXPECT_NE(text.errors.find(Builtin(3148)), std::string::npos) << text.errors;
    // Each difference is printed as written -> read, so 2500 -> 1000 shows that the device kept
    // its old value.
    EXPECT_NE(text.output.find(": polling_interval: 2500 -> 1000\n"), std::string::npos) << text.output;
    EXPECT_NE(text.output.find(": name: Level L9 -> Level L1\n"), std::string::npos) << text.output;
    // The search starts at the first difference line, so a max_phisical in the difference list
    // fails the test while an earlier mention does not.
    EXPECT_EQ(text.output.find("max_phisical", text.output.find(": polling_interval: 2500 -> 1000")), std::string::npos)
        << "the current inputs were kept: " << text.output;

    const ProgramResult json = Run(sim.TerminalPath(), "write-config", {"-i", file, "--json"});
    EXPECT_EQ(json.status, 6) << json.output << json.errors;
    const ptree doc = ParseJson(json.output);
    EXPECT_EQ(doc.get<std::string>("verified", ""), "false");
    std::set<std::string> differing;
    // Exactly the two ignored values differ; the current input change is absent because the device
    // kept it.
    for (const auto& [unused, d] : doc.get_child("differences"))
        differing.insert(d.get<std::string>("block") + "/" + d.get<std::string>("field") + ": " +
                         d.get<std::string>("written") + " -> " + d.get<std::string>("read"));
    EXPECT_EQ(differing, (std::set<std::string>{"common/polling_interval: 2500 -> 1000",
                                                "channel/name: Level L9 -> Level L1"}));
}

TEST_F(DeviceActionsTest, DryRunListsTheChangesAndWritesNothing) {
    SimProcess sim({.card = card_.string()});
    ASSERT_TRUE(sim.Running()) << sim.Error();
    const std::string file = Path("device.cfg");
    ASSERT_EQ(Run(sim.TerminalPath(), "read-config", {"-o", file}).status, 0);

    // The device's own configuration changes nothing (the three archive texts follow the language).
    const ProgramResult same = Run(sim.TerminalPath(), "write-config", {"-i", file, "--dry-run"});
    EXPECT_EQ(same.status, 0) << same.errors;
    EXPECT_EQ(same.output.find("polling_interval"), std::string::npos) << same.output;

    WriteFile(file, ReplaceOnce(ReadAll(file), "<archive_period>10<", "<archive_period>60<"));
    // Log lines with this prefix count as writes for this test; their number must not grow over
    // the dry runs.
    const std::size_t writesBefore = Count(sim.LogLines(), "rx 10 10 ");
    const ProgramResult text = Run(sim.TerminalPath(), "write-config", {"-i", file, "--dry-run"});
    EXPECT_EQ(text.status, 0) << text.errors;
    // The text line starts with the block's caption 2018, then the field, then device -> file.
    EXPECT_NE(text.output.find(Builtin(2018) + ": archive_period: 10 -> 60\n"), std::string::npos) << text.output;
    const ProgramResult json = Run(sim.TerminalPath(), "write-config", {"-i", file, "--dry-run", "--json"});
    bool found = false;
    const ptree doc = ParseJson(json.output);
    for (const auto& [unused, change] : doc.get_child("changes"))
        found = found || (change.get<std::string>("field") == "archive_period" &&
                          change.get<std::string>("device") == "10" && change.get<std::string>("file") == "60");
    EXPECT_TRUE(found) << json.output;
    EXPECT_EQ(Count(sim.LogLines(), "rx 10 10 "), writesBefore) << "a dry run writes nothing";
    // No file in the home folder may carry a ".before-" backup name.
    for (const auto& entry : fs::directory_iterator(home_))
        EXPECT_EQ(entry.path().filename().string().find(".before-"), std::string::npos) << "no backup without writing";
}

TEST_F(DeviceActionsTest, NewAddressAndSpeedAreWrittenToTheOldAddressAndTheSessionContinues) {
    SimProcess sim({.card = card_.string()});
    ASSERT_TRUE(sim.Running()) << sim.Error();
    const std::string file = Path("device.cfg");
    ASSERT_EQ(Run(sim.TerminalPath(), "read-config", {"-o", file}).status, 0);
    // Address 16 -> 20 and speed code 3 -> 9; message 3147 is expected to be filled with 20 and
    // 115200, so code 9 stands for 115200 here.
    std::string changed = ReplaceOnce(ReadAll(file), "<device_address>16<", "<device_address>20<");
    changed = ReplaceOnce(changed, "<port_speed>3<", "<port_speed>9<");
    changed = ReplaceOnce(changed, "<archive_period>10<", "<archive_period>30<");
    WriteFile(file, changed);

    const ProgramResult r = Run(sim.TerminalPath(), "write-config", {"-i", file});
    EXPECT_EQ(r.status, 0) << r.output << r.errors;
    EXPECT_NE(r.output.find(FormatText(Builtin(3147), 20, 115200)), std::string::npos) << r.output;
    // Message 3149 shows the verification ran against the new address.
    EXPECT_NE(r.output.find(Builtin(3149)), std::string::npos) << "checked at the new address";
    const auto state = sim.State();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->address, 20);
    // Register 0x0040 + 7 holds the archive period, so 30 there shows that the common parameters
    // reached the device after its address changed.
    EXPECT_EQ(state->Register(0x0040 + 7), 30) << "the common parameters went to the new address";
    // The device now answers only at its new address and speed.
    EXPECT_EQ(Run(sim.TerminalPath(), "info", {"-A", "20", "-b", "115200"}).status, 0);
}

TEST_F(DeviceActionsTest, FileValuesOutsideTheirFieldsAreRefusedBeforeConnecting) {
    const std::string valid = Path("valid.cfg");
    {
        SimProcess sim({.card = card_.string()});
        ASSERT_TRUE(sim.Running()) << sim.Error();
        ASSERT_EQ(Run(sim.TerminalPath(), "read-config", {"-o", valid}).status, 0);
    }
    const std::string original = ReadAll(valid);
    struct Case {
        std::string from, to, element;
    };
    // Each case puts one value just outside its field. The error must name the element path, with
    // its index where it repeats, followed by " = ".
    const Case cases[] = {
        {"<device_address>16<", "<device_address>0<", "device_address"},
        {"<port_speed>3<", "<port_speed>10<", "port_speed"},
        {"<parity>1<", "<parity>3<", "parity"},
        {"<protocol>6<", "<protocol>7<", "archiving_channel[16]/protocol"},
        {"<register_address>256<", "<register_address>70000<", "archiving_channel[1]/register_address"},
        {"<meter_range>2<", "<meter_range>5<", "current_channel[3]/meter_range"},
        {"<start>6:0:0<", "<start>25:0:0<", "range[2]/start"},
    };
    // Had the file passed its checks, connecting to this port would fail with status 2; status 1
    // and the absence of 669 show the refusal came first.
    const std::string missingPort = Path("no-such-port");
    for (const Case& c : cases) {
        const std::string file = Path("bad.cfg");
        WriteFile(file, ReplaceOnce(original, c.from, c.to));
        const ProgramResult r = Run(missingPort, "write-config", {"-i", file, "--json"});
        EXPECT_EQ(r.status, 1) << c.element << "\n" << r.errors;
        const ptree doc = ParseJson(r.output);
        EXPECT_NE(doc.get<std::string>("error", "").find(c.element + " = "), std::string::npos) << r.output;
        EXPECT_EQ(r.errors.find(Builtin(669)), std::string::npos) << "nothing was connected";
    }
    // A file that cannot be used is refused with its own reason, not a stale system error.
    WriteFile(Path("not-xml.cfg"), "this is no configuration");
    // A file that is not XML gets message 3151 naming it, a missing file the ENOENT text, and a
    // folder the EISDIR text, each with status 4.
    const std::pair<std::string, std::string> unusable[] = {
        {Path("not-xml.cfg"), FormatText(Builtin(3151), Path("not-xml.cfg"))},
        {Path("absent.cfg"), std::strerror(ENOENT)},
        {card_.string(), std::strerror(EISDIR)},
    };
    for (const auto& [file, reason] : unusable) {
        const ProgramResult r = Run(missingPort, "write-config", {"-i", file});
        EXPECT_EQ(r.status, 4) << file;
        EXPECT_NE(r.errors.find(reason), std::string::npos) << r.errors;
        EXPECT_EQ(r.errors.find(Builtin(669)), std::string::npos) << "nothing was connected";
    }
}

// ---- clock, key, adjustment ----

TEST_F(DeviceActionsTest, ClockKeyAndAdjustmentReachTheDevice) {
    SimProcess sim({.card = card_.string(), .args = {"--hold-clock"}});
    ASSERT_TRUE(sim.Running()) << sim.Error();

    // A leap day just before midnight, read back exactly because the clock is held.
    const ProgramResult clock = Run(sim.TerminalPath(), "set-clock", {"--time", "2024-02-29 23:59:58"});
    EXPECT_EQ(clock.status, 0) << clock.errors;
    EXPECT_EQ(clock.output, FormatText(Builtin(3124), "2024-02-29 23:59:58") + "\n");
    auto state = sim.State();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->clock, "2024-02-29 23:59:58");

    // 32 hex digits give 16 bytes with the values 0x00 to 0x0F, so key[i] equals i.
    const ProgramResult key = Run(sim.TerminalPath(), "write-key", {"--key", "000102030405060708090A0B0C0D0E0F", "--json"});
    EXPECT_EQ(key.status, 0) << key.errors;
    EXPECT_EQ(ParseJson(key.output).get<std::string>("key_written", ""), "true");
    state = sim.State();
    ASSERT_TRUE(state);
    for (std::uint8_t i = 0; i < 16; ++i) EXPECT_EQ(state->key[i], i);

    const std::string keyFile = Path("logger.key");
    // The key file holds the 16 raw bytes 0x10 to 0x1F, so its last byte is 0x1F.
    WriteFile(keyFile, std::string("\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F", 16));
    EXPECT_EQ(Run(sim.TerminalPath(), "write-key", {"--key-file", keyFile}).status, 0);
    state = sim.State();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->key[15], 0x1F);

    const ProgramResult adjust = Run(sim.TerminalPath(), "adjust", {"--json"});
    EXPECT_EQ(adjust.status, 0) << adjust.errors;
    const ptree doc = ParseJson(adjust.output);
    // Result code 0 with text 351; the text form starts with caption 350, that text, and then the
    // RMS value.
    EXPECT_EQ(doc.get<int>("adjustment.result_code", -1), 0);
    EXPECT_EQ(doc.get<std::string>("adjustment.result_text", ""), Builtin(351));
    const ProgramResult adjustText = Run(sim.TerminalPath(), "adjust");
    EXPECT_EQ(adjustText.output.rfind(Builtin(350) + ": " + Builtin(351) + "; RMS=", 0), 0u) << adjustText.output;
}

// ---- memory card ----

TEST_F(DeviceActionsTest, CardIsListedWithFullPaths) {
    SimProcess sim({.card = card_.string()});
    ASSERT_TRUE(sim.Running()) << sim.Error();
    // Lines are type, size, ... and the full backslash path: "-" with 1000 for the root file, "d"
    // with size 0 for a folder.
    const ProgramResult root = Run(sim.TerminalPath(), "ls");
    EXPECT_EQ(root.status, 0) << root.errors;
    EXPECT_NE(root.output.find("-\t1000\t"), std::string::npos) << root.output;
    EXPECT_NE(root.output.find("\t\\2026-11-04.csv\n"), std::string::npos) << root.output;
    EXPECT_NE(root.output.find("d\t0\t"), std::string::npos) << root.output;

    // Either separator; a file names itself.
    const ProgramResult json = Run(sim.TerminalPath(), "ls", {"/ARCH/2026-11", "ARCH\\2026-10.zip", "--json"});
    EXPECT_EQ(json.status, 0) << json.errors;
    std::vector<std::string> paths;
    const ptree doc = ParseJson(json.output);
    for (const auto& [unused, entry] : doc.get_child("entries"))
        paths.push_back(entry.get<std::string>("path") + " " + entry.get<std::string>("size"));
    EXPECT_EQ(paths, (std::vector<std::string>{"\\ARCH\\2026-11\\2026-11-01.csv 700", "\\ARCH\\2026-10.zip 300"}));

    const ProgramResult missing = Run(sim.TerminalPath(), "ls", {"/NOTHING"});
    // A missing path gives status 3 and message 3132, and a path climbing with ".." is refused
    // with status 1.
    EXPECT_EQ(missing.status, 3);
    EXPECT_NE(missing.errors.find(FormatText(Builtin(3132), "\\NOTHING")), std::string::npos) << missing.errors;
    EXPECT_EQ(Run(sim.TerminalPath(), "ls", {"/A/../B"}).status, 1);
}

TEST_F(DeviceActionsTest, GetCopiesByTheSynchronizationRulesAndContinuesAGrownFile) {
    SimProcess sim({.card = card_.string()});
    ASSERT_TRUE(sim.Running()) << sim.Error();
    const fs::path local = home_ / "local";
    // The copy keeps the ARCH folder under the output folder: two files found and 700 + 300 = 1000
    // bytes copied.
    const ProgramResult first = Run(sim.TerminalPath(), "get", {"/ARCH", "-o", local.string(), "--json"});
    EXPECT_EQ(first.status, 0) << first.errors;
    EXPECT_EQ(ReadAll(local / "ARCH" / "2026-11" / "2026-11-01.csv"), ReadAll(card_ / "ARCH" / "2026-11" / "2026-11-01.csv"));
    EXPECT_EQ(ReadAll(local / "ARCH" / "2026-10.zip"), ReadAll(card_ / "ARCH" / "2026-10.zip"));
    const ptree doc = ParseJson(first.output);
    const ptree& copy = doc.get_child("copies").front().second;
    EXPECT_EQ(copy.get<int>("files_found"), 2);
    EXPECT_EQ(copy.get<int>("bytes_copied"), 1000);

    // The card file grew: only its new end is read; the other file is complete and not read.
    std::ofstream(card_ / "ARCH" / "2026-10.zip", std::ios::app | std::ios::binary) << RandomBytes(500, 4);
    const ProgramResult second = Run(sim.TerminalPath(), "get", {"ARCH", "-o", local.string(), "--json"});
    EXPECT_EQ(second.status, 0) << second.errors;
    EXPECT_EQ(ReadAll(local / "ARCH" / "2026-10.zip"), ReadAll(card_ / "ARCH" / "2026-10.zip"));
    EXPECT_EQ(ParseJson(second.output).get_child("copies").front().second.get<int>("bytes_copied"), 500);

    // A local file that is not the beginning of the card file is copied anew.
    WriteFile(local / "2026-11-04.csv", RandomBytes(400, 9));
    EXPECT_EQ(Run(sim.TerminalPath(), "get", {"/2026-11-04.csv", "-o", local.string()}).status, 0);
    EXPECT_EQ(ReadAll(local / "2026-11-04.csv"), ReadAll(card_ / "2026-11-04.csv"));

    EXPECT_EQ(Run(sim.TerminalPath(), "get", {"/NOTHING", "-o", local.string()}).status, 3);
    // get without a path is a usage error with status 1.
    EXPECT_EQ(Run(sim.TerminalPath(), "get", {}).status, 1);
}

TEST_F(DeviceActionsTest, SignalStopsACopyAndLeavesAResumablePrefix) {
    const std::string content = RandomBytes(5000, 5);
    WriteFile(card_ / "big.csv", content);
    // 5000 bytes with a paced simulator keep the copy running long enough to be interrupted.
    SimProcess sim({.card = card_.string(), .args = {"--pace"}});
    ASSERT_TRUE(sim.Running()) << sim.Error();
    const fs::path local = home_ / "local";
    const std::vector<std::string> args = {"-a", "get", "-l", "Russian", "-p", sim.TerminalPath(), "/big.csv",
                                           "-o", local.string()};
    // Stopped as soon as the connection stands: the copy is under way or about to begin.
    test::ProgramRun stopped{args, (home_ / "config").string(), Builtin(403), SIGINT};
    stopped.signalAfterError = true;
    const ProgramResult cancelled = test::RunProgram(stopped);
    // Status 5 for an interrupted run; the partial file must be shorter than the card file and
    // equal to its beginning.
    EXPECT_EQ(cancelled.status, 5) << cancelled.errors;
    const std::string part = ReadAll(local / "big.csv");
    EXPECT_LT(part.size(), content.size());
    EXPECT_EQ(content.compare(0, part.size(), part), 0) << "what was copied is the beginning of the file";

    // The same command without a signal continues from the prefix and completes the file.
    const ProgramResult resumed = test::RunProgram({args, (home_ / "config").string(), "", 0});
    EXPECT_EQ(resumed.status, 0) << resumed.errors;
    EXPECT_EQ(ReadAll(local / "big.csv"), content);
}

TEST_F(DeviceActionsTest, RemoveRefusesFoldersWithContentsUnlessRecursive) {
    SimProcess sim({.card = card_.string()});
    ASSERT_TRUE(sim.Running()) << sim.Error();
    // ARCH still has files, so it is refused with message 3135 and status 1, while the empty
    // folder and the file named with it are still removed.
    const ProgramResult refused = Run(sim.TerminalPath(), "rm", {"/ARCH", "/EMPTY", "/2026-11-04.csv"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.errors.find(FormatText(Builtin(3135), "\\ARCH")), std::string::npos) << refused.errors;
    EXPECT_TRUE(fs::exists(card_ / "ARCH" / "2026-10.zip"));
    EXPECT_FALSE(fs::exists(card_ / "EMPTY")) << "the other paths were still removed";
    EXPECT_FALSE(fs::exists(card_ / "2026-11-04.csv"));

    // With --recursive the folder and everything in it go, and the JSON result reports removed as
    // true.
    const ProgramResult recursive = Run(sim.TerminalPath(), "rm", {"--recursive", "/ARCH", "--json"});
    EXPECT_EQ(recursive.status, 0) << recursive.errors;
    EXPECT_EQ(ParseJson(recursive.output).get_child("results").front().second.get<std::string>("removed"), "true");
    EXPECT_FALSE(fs::exists(card_ / "ARCH"));

    EXPECT_EQ(Run(sim.TerminalPath(), "rm", {"/NOTHING"}).status, 3);
    // A missing path gives status 3, and the root itself is refused with status 1.
    EXPECT_EQ(Run(sim.TerminalPath(), "rm", {"/"}).status, 1);
}

// ---- archives the device signs ----

// The whole path a signed archive takes in the field: the key written by the tool, lines signed
// by the device (its signatures are on), the file copied from the card and checked on the PC.
TEST_F(DeviceActionsTest, ArchiveSignedByTheDeviceMatchesItsKeyUntilAByteChanges) {
    // An archive line every second, with the clock set, so the lines go to the file
    // 2026-11-05.csv.
    SimProcess sim({.card = card_.string(), .args = {"--archive-every", "1", "--clock", "2026-11-05 10:00:00"}});
    ASSERT_TRUE(sim.Running()) << sim.Error();
    const std::string key = "0F1E2D3C4B5A69788796A5B4C3D2E1F0";
    ASSERT_EQ(Run(sim.TerminalPath(), "write-key", {"--key", key}).status, 0);
    // Only the last block counts: two more lines are signed with the new key.
    ASSERT_TRUE(sim.WaitForLog("archive ", Count(sim.LogLines(), "archive ") + 2));

    const fs::path local = home_ / "local";
    const ProgramResult get = Run(sim.TerminalPath(), "get", {"/ARCH/2026-11-05.csv", "-o", local.string()});
    ASSERT_EQ(get.status, 0) << get.errors;
    const std::string file = (local / "2026-11-05.csv").string();
    const std::string bytes = ReadAll(file);
    ASSERT_GT(bytes.size(), 37u);
    // The last line's final 37 bytes must begin with ";#", which this test takes as the mark of a
    // signed line; hence the file must be longer than 37 bytes.
    ASSERT_EQ(bytes.compare(bytes.size() - 37, 2, ";#"), 0) << "the last line is signed";

    const auto check = [&](const std::string& withKey) {
        return test::RunProgram({{"-a", "check-sign", "-l", "Russian", "--key", withKey, file},
                                 (home_ / "config").string(), "", 0});
    };
    const ProgramResult matched = check(key);
    EXPECT_EQ(matched.status, 0) << matched.errors;
    EXPECT_EQ(matched.output, file + ": " + Builtin(296) + "\n");
    // A key differing only in its last hex digit gives status 7.
    EXPECT_EQ(check("0F1E2D3C4B5A69788796A5B4C3D2E1F1").status, 7) << "another key";

    std::string changed = bytes;
    // XOR 1 keeps a digit a digit: '2' (0x32) becomes '3' (0x33), and '9' becomes '8', so the line
    // still parses but its signature no longer matches.
    changed[bytes.find('\n') + 4] ^= 0x01;  // a digit of the first data line's time
    WriteFile(file, changed);
    const ProgramResult notMatched = check(key);
    EXPECT_EQ(notMatched.status, 7);
    EXPECT_EQ(notMatched.output, file + ": " + Builtin(295) + "\n");
}

// ---- failures ----

TEST_F(DeviceActionsTest, FailuresGiveTheirExitCodesInTextAndJson) {
    SimProcess sim({.card = card_.string()});
    ASSERT_TRUE(sim.Running()) << sim.Error();
    const std::string term = sim.TerminalPath();
    const std::string shortKey = Path("short.key");
    // 15 bytes, one short of a 16-byte key, so reading it fails with status 4 and message 3121.
    WriteFile(shortKey, std::string(15, 'k'));
    struct Case {
        std::string terminal;
        std::string action;
        std::vector<std::string> extra;
        int status;
        std::string message;  // in the messages, empty: not checked
    };
    const Case cases[] = {
        {Path("no-such-port"), "info", {}, 2, Builtin(275) + ": " + Path("no-such-port")},  // and why
        {term, "info", {"-A", "17"}, 3, Builtin(267)},           // nobody answers at that address
        {term, "info", {"-A", "0"}, 1, Builtin(667)},
        {term, "info", {"-A", "65552"}, 1, Builtin(667)},        // not 16 modulo 65536
        {term, "info", {"-m", "2"}, 1, Builtin(666)},
        {term, "info", {"-b", "12345"}, 1, Builtin(665)},
        {term, "set-clock", {"--time", "2026-13-01 00:00:00"}, 1, ""},
        {term, "set-clock", {"--time", "2026-01-01 00:00:00", "--now"}, 1, ""},
        {term, "scan", {"--addresses", "0-5"}, 1, ""},
        {term, "write-key", {}, 1, ""},
        {term, "write-key", {"--key", "0123456789ABCDEF0123456789ABCDEG"}, 1, Builtin(3016)},
        {term, "write-key", {"--key", "a", "--key-file", shortKey}, 1, ""},
        {term, "write-key", {"--key-file", shortKey}, 4, FormatText(Builtin(3121), shortKey)},
        {term, "read-config", {}, 1, ""},
        {term, "read-config", {"-o", Path("no-folder/x.cfg")}, 4, ""},
        {term, "read-config", {"-o", home_.string()}, 4, ""},  // a folder, not a file
    };
    for (const Case& c : cases) {
        const ProgramResult text = Run(c.terminal, c.action, c.extra);
        EXPECT_EQ(text.status, c.status) << c.action << " " << ::testing::PrintToString(c.extra) << "\n" << text.errors;
        // A failed action prints nothing on standard output; its messages go to standard error.
        EXPECT_EQ(text.output, "") << c.action;
        if (!c.message.empty()) {
            EXPECT_NE(text.errors.find(c.message), std::string::npos) << text.errors;
        }
        // The same case repeated with --json must give the same status, ok false, that status as
        // exit_code, and a non-empty error.
        std::vector<std::string> extra = c.extra;
        extra.push_back("--json");
        const ProgramResult json = Run(c.terminal, c.action, extra);
        EXPECT_EQ(json.status, c.status);
        const ptree doc = ParseJson(json.output);
        EXPECT_EQ(doc.get<std::string>("ok", ""), "false");
        EXPECT_EQ(doc.get<int>("exit_code", -1), c.status);
        EXPECT_FALSE(doc.get<std::string>("error", "").empty()) << json.output;
    }
}

TEST_F(DeviceActionsTest, HelpListsTheDeviceActionsAfterTheExitStatus) {
    // Help for a device action shows the exit status table 2900 before the action list 3108, and
    // names the --dry-run option.
    const ProgramResult r = test::RunProgram({{"--help", "-a", "info", "-l", "Russian"}, (home_ / "config").string(), "", 0});
    EXPECT_EQ(r.status, 0);
    const auto table = r.output.find(Builtin(2900));
    const auto actions = r.output.find(Builtin(3108));
    ASSERT_NE(table, std::string::npos);
    ASSERT_NE(actions, std::string::npos) << r.output;
    EXPECT_LT(table, actions);
    EXPECT_NE(r.output.find("--dry-run"), std::string::npos);
}

}  // namespace
}  // namespace trv
