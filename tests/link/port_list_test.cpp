// The port list on a made-up sysfs and /dev tree: real ports, empty UART slots, virtual
// terminals, USB adapters with their strings, stable by-id names, and the natural order.

#include "link/port_list.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "link/natural_order.h"

namespace trv {
namespace {

namespace fs = std::filesystem;

// Each row gives the expected sign of comparing a with b: "ttyS2" comes before "ttyS10" because 2
// < 10 by value, "com3" comes before "COM4" with case ignored, "ttyS" comes before "ttyS0" as a
// prefix, and "a007" comes before "a7" even though both hold 7.
TEST(NaturalOrder, NumbersCompareByValueAndLettersWithoutCase) {
    struct Row {
        const char* a;
        const char* b;
        int sign;
    } rows[] = {
        {"ttyS2", "ttyS10", -1}, {"COM1", "COM10", -1}, {"COM10", "COM2", 1},
        {"ttyS10", "ttyS10", 0}, {"ttyUSB0", "ttyS0", 1}, {"com3", "COM4", -1},
        {"ttyS", "ttyS0", -1},   {"a007", "a7", -1},     {"a8", "a007", 1},
        {"ttyACM0", "ttyUSB0", -1}, {"", "a", -1},
    };
    for (const Row& row : rows) {
        const int c = NaturalCompare(row.a, row.b);
        // (c > 0) - (c < 0) folds any magnitude into -1, 0 or 1, so only the sign is compared with
        // the row.
        EXPECT_EQ((c > 0) - (c < 0), row.sign) << row.a << " " << row.b;
        // The reversed call must give the opposite sign, so the order is checked in both
        // directions.
        const int back = NaturalCompare(row.b, row.a);
        EXPECT_EQ((back > 0) - (back < 0), -row.sign) << row.b << " " << row.a;
    }
}

// A small sysfs and /dev, laid out as the kernel lays them out.
struct FakeTree : ::testing::Test {
    // root is a directory for this process only; sys and dev below it are passed to
    // EnumerateComPorts in place of the real trees.
    fs::path root;
    fs::path sys;
    fs::path dev;

    void SetUp() override {
        // The process id keeps test processes that run at the same time apart, and remove_all
        // clears whatever an earlier run with the same id left behind.
        root = fs::temp_directory_path() / ("trv340-ports-" + std::to_string(getpid()));
        fs::remove_all(root);
        sys = root / "sys";
        dev = root / "dev";
        // The driver directories must exist, because each device's "driver" link points at one of
        // them; the driver names the tests expect are the last parts of these paths.
        fs::create_directories(sys / "class" / "tty");
        fs::create_directories(sys / "bus" / "platform" / "drivers" / "serial8250");
        fs::create_directories(sys / "bus" / "usb-serial" / "drivers" / "ftdi_sio");
        fs::create_directories(sys / "bus" / "usb" / "drivers" / "cdc_acm");
        fs::create_directories(sys / "bus" / "pnp" / "drivers" / "serial");
        fs::create_directories(sys / "bus" / "serial-base" / "drivers" / "port");
        fs::create_directories(sys / "bus" / "serial-base" / "drivers" / "ctrl");
        fs::create_directories(dev / "serial" / "by-id");
    }
    void TearDown() override { fs::remove_all(root); }

    // Creates the parent directories first, then writes the text with a trailing newline.
    static void Write(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text << "\n";
    }

    // class/tty/<name> -> the tty directory, whose "device" leads to the device directory
    void AddTty(const std::string& name, const fs::path& ttyDir, const fs::path& deviceDir,
                const fs::path& driver, bool node = true) {
        fs::create_directories(ttyDir);
        fs::create_directories(deviceDir);
        // The class entry links to the tty directory, and the tty's "device" link leads on to the
        // device directory.
        fs::create_symlink(ttyDir, sys / "class" / "tty" / name);
        fs::create_symlink(deviceDir, ttyDir / "device");
        // Several ttys can share one device directory, so the driver link is made only once; a
        // second create_symlink on an existing path would throw.
        if (!driver.empty() && !fs::exists(deviceDir / "driver")) fs::create_symlink(driver, deviceDir / "driver");
        // node false leaves out the /dev entry, which is how a port without a device node is
        // modelled.
        if (node) Write(dev / name, "");
    }

    void AddUart(const std::string& name, const std::string& type, bool node = true) {
        // Every UART here shares this one platform device directory.
        const fs::path platform = sys / "devices" / "platform" / "serial8250";
        const fs::path tty = platform / "tty" / name;
        AddTty(name, tty, platform, sys / "bus" / "platform" / "drivers" / "serial8250", node);
        // The tests treat type "0" as a slot without a UART and "4" as a present one.
        Write(tty / "type", type);
    }

    // Newer kernels: the tty's device is a serial-core port device below a serial-core
    // controller device below the UART's device.
    void AddCorePort(const std::string& name, const std::string& type) {
        // Both core ports hang below the same UART directory, so its pnp driver link is guarded as
        // in AddTty.
        const fs::path uart = sys / "devices" / "pnp0" / "00:01";
        const fs::path ctrl = uart / (name + "-ctrl");
        fs::create_directories(ctrl);
        if (!fs::exists(uart / "driver")) fs::create_symlink(sys / "bus" / "pnp" / "drivers" / "serial", uart / "driver");
        fs::create_symlink(sys / "bus" / "serial-base" / "drivers" / "ctrl", ctrl / "driver");
        const fs::path port = ctrl / (name + "-port");
        const fs::path tty = port / "tty" / name;
        // The tty's own device carries the serial-core port driver, yet the test at 169 expects
        // "serial", the pnp driver of the UART two levels up.
        AddTty(name, tty, port, sys / "bus" / "serial-base" / "drivers" / "port");
        Write(tty / "type", type);
    }

    void AddFtdi() {
        // The vendor, product and string attributes sit on the USB device directory, two levels
        // above the port directory the tty points to.
        const fs::path usb = sys / "devices" / "pci0000:00" / "usb1" / "1-1";
        Write(usb / "idVendor", "0403");
        Write(usb / "idProduct", "6001");
        Write(usb / "manufacturer", "FTDI");
        Write(usb / "product", "FT232R USB UART");
        Write(usb / "serial", "A1B2C3");
        const fs::path port = usb / "1-1:1.0" / "ttyUSB0";
        AddTty("ttyUSB0", port / "tty" / "ttyUSB0", port, sys / "bus" / "usb-serial" / "drivers" / "ftdi_sio");
        // The relative target resolves from dev/serial/by-id to dev/ttyUSB0.
        fs::create_symlink("../../ttyUSB0", dev / "serial" / "by-id" / "usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0");
    }

    void AddAcm() {
        // Only IDs and no strings, so the expected description is just "(2341:0043)".
        const fs::path usb = sys / "devices" / "pci0000:00" / "usb2" / "2-1";
        Write(usb / "idVendor", "2341");
        Write(usb / "idProduct", "0043");
        const fs::path iface = usb / "2-1:1.0";
        AddTty("ttyACM0", iface / "tty" / "ttyACM0", iface, sys / "bus" / "usb" / "drivers" / "cdc_acm");
    }

    void AddVirtual(const std::string& name) {
        // Virtual terminals get a class entry and a /dev node but no device link, and the tests
        // expect them left out.
        const fs::path dir = sys / "devices" / "virtual" / "tty" / name;
        fs::create_directories(dir);
        fs::create_symlink(dir, sys / "class" / "tty" / name);
        Write(dev / name, "");
    }

    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const auto& port : EnumerateComPorts(sys, dev)) names.push_back(port.name);
        return names;
    }
};

TEST_F(FakeTree, ListsRealPortsInNaturalOrderThenStableNames) {
    AddUart("ttyS0", "4");
    // A type "0" slot, ttyS3 without a node, tty0, ptmx and ttyS5 are all missing from the
    // expected list.
    AddUart("ttyS1", "0");  // a slot without a UART
    AddUart("ttyS10", "4");
    AddUart("ttyS2", "4");
    AddUart("ttyS3", "4", false);  // no device node
    AddFtdi();
    AddAcm();
    AddVirtual("tty0");
    AddVirtual("ptmx");
    AddCorePort("ttyS4", "4");
    AddCorePort("ttyS5", "0");
    // A dangling by-id link: ttyS9 does not exist, so no stable name may come from it.
    fs::create_symlink("../../ttyS9", dev / "serial" / "by-id" / "usb-gone");

    const std::string byId = (dev / "serial" / "by-id" / "usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0").string();
    // Real ports come first, sorted naturally (ttyS4 before ttyS10), and the by-id entry follows
    // as its full path.
    EXPECT_EQ(Names(), (std::vector<std::string>{"ttyACM0", "ttyS0", "ttyS2", "ttyS4", "ttyS10", "ttyUSB0", byId}));
}

TEST_F(FakeTree, UsbAdaptersDescribeThemselves) {
    AddUart("ttyS0", "4");
    AddFtdi();
    AddAcm();
    const auto ports = EnumerateComPorts(sys, dev);
    // Four entries: the ACM port, the UART, the FTDI port and the FTDI's stable by-id name.
    ASSERT_EQ(ports.size(), 4u);
    const SComPortInfo& acm = ports[0];
    EXPECT_EQ(acm.driver, "cdc_acm");
    EXPECT_EQ(acm.Description(), "(2341:0043)");
    const SComPortInfo& uart = ports[1];
    EXPECT_EQ(uart.driver, "serial8250");
    EXPECT_EQ(uart.Description(), "");
    const SComPortInfo& ftdi = ports[2];
    EXPECT_EQ(ftdi.name, "ttyUSB0");
    EXPECT_EQ(ftdi.driver, "ftdi_sio");
    EXPECT_EQ(ftdi.serialNumber, "A1B2C3");
    EXPECT_EQ(ftdi.Description(), "FTDI FT232R USB UART A1B2C3 (0403:6001)");
    const SComPortInfo& stable = ports[3];
    // device names the port that the by-id link leads to.
    EXPECT_EQ(stable.device, "ttyUSB0");
    AddCorePort("ttyS4", "4");
    // After ttyS4 is added it sorts to index 2, between ttyS0 and ttyUSB0.
    EXPECT_EQ(EnumerateComPorts(sys, dev).at(2).driver, "serial");
    // The by-id entry carries the same adapter strings as the port it names.
    EXPECT_EQ(stable.Description(), ftdi.Description());
}

TEST_F(FakeTree, NoPortsGiveAnEmptyList) {
    AddVirtual("tty0");
    EXPECT_TRUE(EnumerateComPorts(sys, dev).empty());
    // A root that does not exist gives an empty list, not an exception.
    EXPECT_TRUE(EnumerateComPorts(root / "missing", root / "missing").empty());
}

}  // namespace
}  // namespace trv
