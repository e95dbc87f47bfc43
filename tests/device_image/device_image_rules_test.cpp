// The rules of the device image that decide without a device: times as typed, the limits a
// configuration file must keep, the check after writing, and the port list with its stable
// names and permission.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include "device_image/config_check.h"
#include "device_image/device_image.h"
#include "device_image/image_fields.h"
#include "device_image/port_descriptions.h"
#include "device_image/time_text.h"
#include "settings/localization.h"

namespace trv {
namespace {

namespace fs = std::filesystem;

// A leap day is taken only in a leap year of the range, as 2024-02-29 is and 2023-02-29 is not.
// Both ends of the range, 2000-01-01 00:00:00 and 2099-12-31 23:59:59, are taken. Printing the
// parsed moment with DeviceTimeText must give back the exact input text.
TEST(DeviceTimeText, OnlyRealMomentsOfTheDevicesYearsAreTaken) {
    const auto t = ParseDeviceTime("2024-02-29 23:59:58");
    ASSERT_TRUE(t);
    EXPECT_EQ(DeviceTimeText(*t), "2024-02-29 23:59:58");
    EXPECT_EQ(t->year, 2024);
    EXPECT_EQ(t->second, 58);
    EXPECT_TRUE(ParseDeviceTime("2000-01-01 00:00:00"));
    EXPECT_TRUE(ParseDeviceTime("2099-12-31 23:59:59"));
    // Every refused text below breaks a single rule: a field past its limit, a year just outside
    // 2000 to 2099, a one-digit month, a 'T' instead of the space, a trailing space, a sign in
    // place of a digit, or the empty text. The failing text is streamed into the message so the
    // broken case is named.
    for (const char* bad : {"2023-02-29 00:00:00", "2100-02-29 00:00:00", "2026-04-31 00:00:00",
                            "2026-13-01 00:00:00", "2026-00-10 00:00:00", "2026-01-00 00:00:00",
                            "2026-01-01 24:00:00", "2026-01-01 00:60:00", "2026-01-01 00:00:60",
                            "1999-12-31 23:59:59", "2100-01-01 00:00:00", "2026-1-01 00:00:00",
                            "2026-01-01T00:00:00", "2026-01-01 00:00:00 ", "+026-01-01 00:00:00", ""})
        EXPECT_FALSE(ParseDeviceTime(bad)) << bad;
}

// ---- configuration files ----

TEST(DeviceConfigCheck, ValuesOutsideTheirCodesOrRegistersAreNamed) {
    // The default configuration must pass on its own. If it did not, a case below could be caught
    // by a default value and report an element other than the one it broke.
    const auto base = GetConfiguration()->Clone();
    base->SetDefaults();
    EXPECT_FALSE(FindInvalidValue(*base));
    struct Case {
        std::function<void(CConfigurationData&)> change;
        const char* element;
    };
    // Each case breaks exactly one value and gives the element path expected in the report. Arrays
    // are counted from 0 in code but reported from 1, so channels[4] is named archiving_channel[5]
    // and ranges[1] is range[2]. The NaN bound shows that a value that is not a number is refused
    // as well as one out of range.
    const Case cases[] = {
        {[](CConfigurationData& c) { c.device_address = 0; }, "device_address"},
        {[](CConfigurationData& c) { c.device_address = 248; }, "device_address"},
        {[](CConfigurationData& c) { c.port_speed = -1; }, "port_speed"},
        {[](CConfigurationData& c) { c.port_speed_arch = 10; }, "port_speed_arch"},
        {[](CConfigurationData& c) { c.mode = 4; }, "mode"},
        {[](CConfigurationData& c) { c.clock_correction = 40000; }, "clock_correction"},
        {[](CConfigurationData& c) { c.channels[4].protocol = 7; }, "archiving_channel[5]/protocol"},
        {[](CConfigurationData& c) { c.channels[0].delay = 70000; }, "archiving_channel[1]/delay"},
        {[](CConfigurationData& c) { c.channels[63].index = -2; }, "archiving_channel[64]/index"},
        {[](CConfigurationData& c) { c.channels[2].bound = std::nanf(""); }, "archiving_channel[3]/bound"},
        {[](CConfigurationData& c) { c.currentChannels[3].meter_range = 3; }, "current_channel[4]/meter_range"},
        {[](CConfigurationData& c) { c.schedule.ranges[1].endMinute = 60; }, "range[2]/end"},
    };
    // Every case starts from a fresh clone of the valid base, so only one value is wrong at a time
    // and the reported element must be that one.
    for (const Case& c : cases) {
        const auto changed = base->Clone();
        c.change(*changed);
        const auto bad = FindInvalidValue(*changed);
        ASSERT_TRUE(bad) << c.element;
        EXPECT_EQ(bad->element, c.element);
    }
    // What a device may hold goes back to it, even where the window's fields are stricter.
    const auto deviceValues = base->Clone();
    // The channel table's commit would raise a time-out of 5 to 10 and force the decimals of data
    // type 9 to 0. The file check must still let those values, and a polling interval of 1, pass
    // unreported.
    deviceValues->channels[9].datatype = 9;
    deviceValues->channels[9].format_float_digits = -2;
    deviceValues->channels[9].delay = 5;
    deviceValues->polling_interval = 1;
    EXPECT_FALSE(FindInvalidValue(*deviceValues));
}

// ---- the check after writing ----

SDeviceImage WrittenImage(std::uint32_t firmware) {
    // Builds the image that writing the default configuration would put on a device with the given
    // firmware. The device is marked with errorLogSuppression 7 and the header "Hdr", so the tests
    // can tell which values stay the device's and which come from the configuration.
    const auto c = GetConfiguration()->Clone();
    c->SetDefaults();
    SDeviceImage device;
    device.firmware = firmware;
    device.common.errorLogSuppression = 7;
    device.common.timeHeader = "Hdr";
    return ImageToWrite(*c, device);
}

TEST(DeviceWriteCheck, ReadRulesMakeNoFalseDifference) {
    SDeviceImage written = WrittenImage(145);
    // Each change below is undone by a reading rule. The 0-based channels[2] reads back under the
    // localized pattern plus " 3", since names are shown from 1.
    written.channels[2].name = "Температура T1";  // renamed by the device session when read
    written.common.clockCorrection = -12;        // reads as 0
    written.common.timeHeader = "Время";         // reads as the language's header
    written.channels[3].name = std::string(40, 'n');  // the device keeps 32 bytes, the record 31
    // ImageAsReadBack applies the reading rules to the written image, giving what a later read of
    // the device should return.
    SDeviceImage readBack = ImageAsReadBack(written);
    const std::string pattern = GetLocalization()->GetText("IDS_CHANEL_NAME_PATTERN", 254);
    EXPECT_EQ(readBack.channels[2].name, pattern + " 3");
    EXPECT_EQ(readBack.common.clockCorrection, 0);
    EXPECT_EQ(readBack.common.timeHeader, GetLocalization()->GetText("IDS_EDIT_CLOCK_HEADER", 684));
    EXPECT_EQ(readBack.common.errorLogSuppression, 7) << "no file holds it: the device's value stays";
    // Two read-back forms of the same written image must compare equal, so the reading rules alone
    // never produce a difference.
    EXPECT_TRUE(CompareImages(ImageAsReadBack(written), readBack).empty());

    // Two changes made after reading must give exactly two differences. They come in block order,
    // Channel before CurrentInput, and are numbered from 1, so channels[4] becomes 5 and
    // currents[1] becomes 2. The channel field is reported as "delay" even though the member is
    // responseTimeout, and "after" holds the read value as text, "12.5".
    readBack.channels[4].responseTimeout = 999;
    readBack.currents[1].maxPhysical = 12.5f;
    const auto differences = CompareImages(ImageAsReadBack(written), readBack);
    ASSERT_EQ(differences.size(), 2u);
    EXPECT_EQ(differences[0].block, EImageBlock::Channel);
    EXPECT_EQ(differences[0].number, 5);
    EXPECT_EQ(differences[0].field, "delay");
    EXPECT_EQ(differences[0].after, "999");
    EXPECT_EQ(differences[1].block, EImageBlock::CurrentInput);
    EXPECT_EQ(differences[1].number, 2);
    EXPECT_EQ(differences[1].after, "12.5");
}

TEST(DeviceWriteCheck, OlderFirmwareKeepsNoTextsSoNoneAreCompared) {
    // Firmware 144 keeps no texts while 145 does, so ImageToWrite decides by the firmware number.
    // Below 145 the header stays the device's and the no-data text stays empty.
    const SDeviceImage older = WrittenImage(144);
    EXPECT_EQ(older.common.timeHeader, "Hdr") << "the device's header: the firmware cannot take another";
    EXPECT_TRUE(older.common.noDataText.empty());
    const SDeviceImage newer = WrittenImage(145);
    EXPECT_EQ(newer.common.noDataText, GetLocalization()->GetText("IDS_NO_DEVICE_DATA", 685));
    // The schedule's seconds are not in the window's fields: they are written as 0.
    const auto c = GetConfiguration()->Clone();
    c->SetDefaults();
    c->schedule.ranges[0].startSecond = 30;
    // A start second of 30 in the configuration comes out as 0 in the image written to the device.
    EXPECT_EQ(ImageToWrite(*c, SDeviceImage{}).schedule.ranges[0].startSecond, 0);
}

// ---- ports ----

class DevicePortsTest : public ::testing::Test {
protected:
    // Builds a fake sys and dev tree under a temporary directory named by the process id, so
    // parallel runs do not collide. remove_all clears any leftover from a run that ended early.
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("trv-devports-" + std::to_string(getpid()));
        fs::remove_all(root_);
        sys_ = root_ / "sys";
        dev_ = root_ / "dev";
        fs::create_directories(sys_ / "class" / "tty");
        fs::create_directories(dev_ / "serial" / "by-id");
        const fs::path driver = sys_ / "bus" / "usb-serial" / "drivers" / "ftdi_sio";
        fs::create_directories(driver);
        const fs::path usb = sys_ / "devices" / "usb1" / "1-1";
        Write(usb / "idVendor", "0403");
        Write(usb / "idProduct", "6001");
        Write(usb / "manufacturer", "FTDI");
        Write(usb / "product", "FT232R USB UART");
        Write(usb / "serial", "A1B2C3");
        const fs::path port = usb / "1-1:1.0" / "ttyUSB0";
        const fs::path tty = port / "tty" / "ttyUSB0";
        fs::create_directories(tty);
        // The listing starts from class/tty. The links tie the tty to its USB interface through
        // "device" and the interface to the ftdi_sio driver through "driver". The attribute files
        // for the description sit two levels up, on the USB device.
        fs::create_symlink(tty, sys_ / "class" / "tty" / "ttyUSB0");
        fs::create_symlink(port, tty / "device");
        fs::create_symlink(driver, port / "driver");
        Write(dev_ / "ttyUSB0", "");
        // The relative target resolves from serial/by-id to dev_/ttyUSB0. The test expects the
        // link's own path as the stable name, not the node it points to.
        fs::create_symlink("../../ttyUSB0", dev_ / "serial" / "by-id" / "usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0");
    }
    void TearDown() override { fs::remove_all(root_); }
    // Parent directories are created first, so attribute files can go where no directory exists
    // yet. Each text ends with a newline, and the expected description holds none, so the listing
    // must strip it.
    static void Write(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text << "\n";
    }

    fs::path root_, sys_, dev_;
};

TEST_F(DevicePortsTest, OnePortWithItsStableNameDescriptionAndPermission) {
    // The third argument alone decides permission for a path: a predicate that always says false
    // gives false, and one that always says true gives true. The description is the manufacturer,
    // product and serial followed by vendor:product in parentheses.
    const auto ports = ListSerialPorts(sys_, dev_, [](const fs::path&) { return false; });
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_EQ(ports[0].path, (dev_ / "ttyUSB0").string());
    EXPECT_EQ(ports[0].stableNames,
              (std::vector<std::string>{(dev_ / "serial" / "by-id" / "usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0").string()}));
    EXPECT_EQ(ports[0].description, "FTDI FT232R USB UART A1B2C3 (0403:6001)");
    EXPECT_FALSE(ports[0].permitted);
    EXPECT_TRUE(ListSerialPorts(sys_, dev_, [](const fs::path&) { return true; })[0].permitted);
}

}  // namespace
}  // namespace trv
