// CComport on a pseudo-terminal: opening by name, exclusivity, line settings, the Win32 read
// rule, purge, cancellation from other threads, the settle wait, and a device that goes away.

#include "link/comport.h"

#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <future>

#include "link/port_name.h"
#include "link/thread_alert.h"
#include "tests/link/pty_peer.h"

namespace trv {
namespace {

using namespace std::chrono_literals;
using test::Bytes;
using test::CPtyPair;
using Clock = std::chrono::steady_clock;

// Uses one multiplier and one constant for both reading and writing, the same shape
// TimeoutsFromLineSettings gives, so whole structures can be compared with what the port reports.
COMMTIMEOUTS Timeouts(std::uint32_t interval, std::uint32_t multiplier, std::uint32_t constant) {
    COMMTIMEOUTS t;
    t.ReadIntervalTimeout = interval;
    t.ReadTotalTimeoutMultiplier = multiplier;
    t.ReadTotalTimeoutConstant = constant;
    t.WriteTotalTimeoutMultiplier = multiplier;
    t.WriteTotalTimeoutConstant = constant;
    return t;
}

// Elapsed time, truncated to whole milliseconds.
std::chrono::milliseconds Since(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

// An open port on a fresh pair, 9600 8N1.
struct PortOnPty : ::testing::Test {
    CPtyPair pty;
    CComport port;

    // ASSERT in SetUp ends the test at once, showing the port's error text, if the port will not
    // open.
    void SetUp() override {
        ASSERT_TRUE(port.Reopen(pty.SlavePath(), DefaultLineSettings(9600), Timeouts(500, 1, 1000)))
            << port.LastErrorText();
    }
};

// COM1 and up, in any case and with or without the "\\.\" prefix, map to /dev/ttyS with the number
// less one (COM12 becomes ttyS11). COM0 and COMx are not port numbers, so like ttyUSB0 they are
// taken as names under /dev. An absolute path is kept as it is once the prefix is stripped.
TEST(PortName, MapsNamesToDevicePaths) {
    struct Row {
        const char* name;
        const char* path;
    } rows[] = {
        {"COM1", "/dev/ttyS0"},       {"com12", "/dev/ttyS11"},
        {"\\\\.\\COM12", "/dev/ttyS11"}, {"ttyUSB0", "/dev/ttyUSB0"},
        {"COM0", "/dev/COM0"},        {"COMx", "/dev/COMx"},
        {"/dev/serial/by-id/usb-FTDI_FT232R_A1B2C3-if00-port0",
         "/dev/serial/by-id/usb-FTDI_FT232R_A1B2C3-if00-port0"},
        {"\\\\.\\/tmp/port", "/tmp/port"},
    };
    for (const Row& row : rows) EXPECT_EQ(PortDevicePath(row.name), row.path) << row.name;
    EXPECT_EQ(StripDevicePrefix("\\\\.\\COM12"), "COM12");
}

// An empty name, the bare prefix, a name with an embedded NUL and an over-long path all give no
// path. The string constructor given a length keeps the NUL inside the name.
TEST(PortName, RefusesNamesThatCannotNameADevice) {
    EXPECT_FALSE(PortDevicePath(""));
    EXPECT_FALSE(PortDevicePath("\\\\.\\"));
    EXPECT_FALSE(PortDevicePath(std::string("tty\0S0", 6)));
    EXPECT_FALSE(PortDevicePath("/" + std::string(5000, 'a')));
    EXPECT_TRUE(PortDevicePath("/dev/" + std::string(200, 'a')));  // longer than 11 characters
}

TEST(LineRules, TimeoutsAndFrameDelayFollowTheLineSettings) {
    struct Row {
        std::uint32_t baud;
        std::uint8_t parity, stopBits;
        std::uint32_t interval, multiplier;
        unsigned frameDelay;
    } rows[] = {
        {9600, NOPARITY, ONESTOPBIT, 373, 1, 3},   {115200, NOPARITY, ONESTOPBIT, 350, 1, 0},
        {1200, NOPARITY, ONESTOPBIT, 689, 8, 29},  {57600, NOPARITY, ONESTOPBIT, 270, 1, 0},
        {19200, NOPARITY, ONESTOPBIT, 322, 1, 1},  {38400, NOPARITY, ONESTOPBIT, 286, 1, 0},
        {1200, EVENPARITY, TWOSTOPBITS, 689, 10, 35}, {2400, ODDPARITY, ONESTOPBIT, 546, 4, 16},
    };
    for (const Row& row : rows) {
        DCB dcb = DefaultLineSettings(row.baud);
        dcb.Parity = row.parity;
        dcb.StopBits = row.stopBits;
        const COMMTIMEOUTS t = TimeoutsFromLineSettings(dcb);
        EXPECT_EQ(t.ReadIntervalTimeout, row.interval) << row.baud;
        EXPECT_EQ(t.ReadTotalTimeoutMultiplier, row.multiplier) << row.baud;
        EXPECT_EQ(t.WriteTotalTimeoutMultiplier, row.multiplier) << row.baud;
        EXPECT_EQ(t.ReadTotalTimeoutConstant, 1000u);
        EXPECT_EQ(t.WriteTotalTimeoutConstant, 1000u);
        EXPECT_EQ(FrameDelayMs(dcb), row.frameDelay) << row.baud;
    }
}

// A missing path gives ENOENT, and a file that is not a terminal gives ENOTTY with a text naming
// the cause. The port stays closed either way.
TEST(ComportOpen, ReportsWhyAnOpenFailed) {
    CComport port;
    EXPECT_FALSE(port.Open("/nonexistent/ttyX"));
    EXPECT_EQ(port.LastErrorCode(), ENOENT);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.Name(), "/nonexistent/ttyX");  // kept for the reopen attempts

    EXPECT_FALSE(port.Open("/dev/null"));
    EXPECT_EQ(port.LastErrorCode(), ENOTTY);
    EXPECT_NE(port.LastErrorText().find("not a serial port"), std::string::npos);
}

// Open without settings reads the device's own settings into StoredDcb and derives the stored
// timeouts from them. The "\\.\" prefix is not part of the stored name.
TEST(ComportOpen, FirstOpenTakesSettingsFromTheDevice) {
    CPtyPair pty;
    CComport port;
    ASSERT_TRUE(port.Open("\\\\.\\" + pty.SlavePath()));
    EXPECT_EQ(port.Name(), pty.SlavePath());
    EXPECT_GT(port.StoredDcb().BaudRate, 0u);
    EXPECT_EQ(port.StoredTimeouts(), TimeoutsFromLineSettings(port.StoredDcb()));
}

// Open puts the terminal in exclusive mode, read back through TIOCGEXCL on the pair's slave
// descriptor. A second Open therefore fails with EBUSY until Close clears that mode.
TEST(ComportOpen, IsExclusiveAndGivesExclusivityBackOnClose) {
    CPtyPair pty;
    CComport first;
    CComport second;
    ASSERT_TRUE(first.Open(pty.SlavePath()));
    int exclusive = 0;
    ASSERT_EQ(ioctl(pty.SlaveFd(), TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 1);

    EXPECT_FALSE(second.Open(pty.SlavePath()));
    EXPECT_EQ(second.LastErrorCode(), EBUSY);
    EXPECT_NE(second.LastErrorText().find("in use"), std::string::npos);

    EXPECT_TRUE(first.Close());
    EXPECT_TRUE(first.Close());  // closing a closed port is fine
    ASSERT_EQ(ioctl(pty.SlaveFd(), TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0);
    EXPECT_TRUE(second.Open(pty.SlavePath()));
}

TEST_F(PortOnPty, AppliesAndReadsBackLineSettingsIncludingOddSpeeds) {
    // A pseudo-terminal keeps any speed and the stop bits (it always carries 8 data bits
    // without parity, whatever it is told).
    for (std::uint32_t baud : {14400u, 28800u, 115200u, 1200u}) {
        DCB dcb = DefaultLineSettings(baud);
        dcb.StopBits = TWOSTOPBITS;
        ASSERT_TRUE(port.SetCommState(dcb)) << baud << " " << port.LastErrorText();
        DCB read;
        ASSERT_TRUE(port.GetCommState(read));
        EXPECT_EQ(read.BaudRate, baud);
        EXPECT_EQ(read.ByteSize, 8);
        EXPECT_EQ(read.StopBits, TWOSTOPBITS);
        // StoredDcb keeps the settings as given, not as read back.
        EXPECT_EQ(port.StoredDcb(), dcb);
    }
}

TEST_F(PortOnPty, RefusesSettingsALineCannotTake) {
    const DCB before = port.StoredDcb();
    // Each change makes one setting that a line cannot take; the port refuses it and keeps the
    // settings it had. The unary + turns each capture-less lambda into a plain function pointer,
    // so the braced list has one element type.
    for (auto change : {+[](DCB& d) { d.ByteSize = 9; }, +[](DCB& d) { d.Parity = 5; },
                        +[](DCB& d) { d.StopBits = 3; }, +[](DCB& d) { d.BaudRate = 0; }}) {
        DCB bad = DefaultLineSettings(9600);
        change(bad);
        EXPECT_FALSE(port.SetCommState(bad));
        EXPECT_EQ(port.StoredDcb(), before);
    }
}

TEST_F(PortOnPty, ReadEndsOnCountOnTotalTimeoutOrOnAGap) {
    // Count: everything asked for is there.
    pty.Send({1, 2, 3, 4});
    Bytes buffer(4);
    EXPECT_EQ(port.Read(buffer), 4);
    EXPECT_EQ(buffer, (Bytes{1, 2, 3, 4}));

    // Total time-out with nothing: 0, not -1, and not before the time-out.
    ASSERT_TRUE(port.SetTimeouts(Timeouts(0, 10, 200)));
    auto start = Clock::now();
    EXPECT_EQ(port.Read(buffer), 0);
    EXPECT_GE(Since(start), 240ms);  // 200 + 4 * 10
    EXPECT_TRUE(port.IsOpen());

    // Gap: two bytes, then silence; the interval ends the read long before the total.
    ASSERT_TRUE(port.SetTimeouts(Timeouts(100, 0, 10000)));
    pty.Send({7, 8});
    start = Clock::now();
    Bytes big(16);
    EXPECT_EQ(port.Read(big), 2);
    // This bound only shows that the 10 s total did not run out.
    EXPECT_LT(Since(start), 5000ms);
}

TEST_F(PortOnPty, WriteSendsTheBlockAndDiscardsWhatWasWaiting) {
    pty.Send({0xAA, 0xBB, 0xCC});  // a late answer to an earlier request
    // Waiting until the three stale bytes reach the port makes sure Write has something to
    // discard. After the write they are gone, and the next read gets only the new byte.
    ASSERT_TRUE(test::WaitUntil([&] { return pty.PendingForPort() == 3; }));
    const Bytes frame{0x10, 0x03, 0x00, 0x00, 0x00, 0x01, 0x87, 0x4B, 0x00};
    EXPECT_EQ(port.Write(frame), 9);
    EXPECT_EQ(pty.Receive(9), frame);
    EXPECT_EQ(pty.PendingForPort(), 0);
    pty.Send({0x01});
    Bytes buffer(1);
    EXPECT_EQ(port.Read(buffer), 1);
    EXPECT_EQ(buffer[0], 0x01);
}

// A read in another thread that has received one byte and waits for more.
struct WaitingRead {
    std::future<int> result;

    // The constructor returns only once the other thread's Read has taken the first byte. The
    // future comes from std::async, so destroying it waits for the read to end. The port must
    // outlive it, because the read holds the port by reference.
    WaitingRead(CComport& port, CPtyPair& pty) {
        pty.Send({0x10});
        EXPECT_TRUE(test::WaitUntil([&] { return pty.PendingForPort() == 1; }));
        result = std::async(std::launch::async, [&port] {
            Bytes buffer(8);
            return port.Read(buffer);
        });
        // The byte has been taken: the read is under way and waits for the rest.
        EXPECT_TRUE(test::WaitUntil([&] { return pty.PendingForPort() == 0; }));
    }
};

// Setting the cancel event ends the waiting read with kAborted. The port then clears the event,
// records the abort and stays open.
TEST_F(PortOnPty, CancelEventAbortsAWaitingReadAtOnce) {
    ASSERT_TRUE(port.SetTimeouts(Timeouts(10000, 0, 10000)));
    WaitingRead read(port, pty);
    const auto start = Clock::now();
    port.CancelEvent().Set();
    EXPECT_EQ(read.result.get(), CComport::kAborted);
    EXPECT_LT(Since(start), 5000ms);
    EXPECT_FALSE(port.CancelEvent().IsSet());
    EXPECT_TRUE(port.Aborted());
    EXPECT_TRUE(port.IsOpen());
}

TEST_F(PortOnPty, CancelRequestAimedAtTheTransferringThreadAbortsItsRead) {
    ASSERT_TRUE(port.SetTimeouts(Timeouts(10000, 0, 10000)));
    // The promise hands the reader thread's id to this thread, so the request can be aimed at that
    // thread.
    std::promise<std::thread::id> readerId;
    pty.Send({0x10});
    ASSERT_TRUE(test::WaitUntil([&] { return pty.PendingForPort() == 1; }));
    auto reader = std::async(std::launch::async, [&] {
        readerId.set_value(std::this_thread::get_id());
        Bytes buffer(8);
        return port.Read(buffer);
    });
    const std::thread::id id = readerId.get_future().get();
    // Waits until the reader has taken the byte, so the cancel lands while the reader is blocked
    // in the read.
    ASSERT_TRUE(test::WaitUntil([&] { return pty.PendingForPort() == 0; }));
    const auto start = Clock::now();
    port.CancelTransferOf(id);
    EXPECT_EQ(reader.get(), CComport::kAborted);
    EXPECT_LT(Since(start), 5000ms);
    EXPECT_TRUE(port.Aborted());
}

TEST_F(PortOnPty, CancelRequestWaitsForTheThreadsNextTransfer) {
    // Aimed at this thread while it transfers nothing: its next transfer ends at once.
    ASSERT_TRUE(port.SetTimeouts(Timeouts(0, 0, 10000)));
    (void)CThreadAlert::Current();  // this thread takes part in cancel requests
    port.CancelTransferOf(std::this_thread::get_id());
    Bytes buffer(4);
    const auto start = Clock::now();
    EXPECT_EQ(port.Read(buffer), CComport::kAborted);
    EXPECT_LT(Since(start), 5000ms);
    // Consumed: the transfer after it runs normally.
    pty.Send({1, 2, 3, 4});
    EXPECT_EQ(port.Read(buffer), 4);
}

// The other thread registers through CThreadAlert::Current and is kept alive until the read is
// done. The request aimed at it therefore stays pending while this thread reads both bytes
// undisturbed.
TEST_F(PortOnPty, CancelRequestForAnotherThreadLeavesThisReadAlone) {
    std::promise<std::thread::id> otherId;
    std::promise<void> release;
    std::thread other([&] {
        (void)CThreadAlert::Current();  // the other thread has used the link
        otherId.set_value(std::this_thread::get_id());
        release.get_future().wait();
    });
    port.CancelTransferOf(otherId.get_future().get());
    pty.Send({1, 2});
    Bytes buffer(2);
    EXPECT_EQ(port.Read(buffer), 2);
    release.set_value();
    other.join();
}

TEST_F(PortOnPty, SettleWaitsOutALateAnswerAfterAnAbort) {
    ASSERT_TRUE(port.SetTimeouts(Timeouts(0, 1, 300)));  // 1 * 256 + 300 = 556 ms
    // The event is set before Read, so the read ends at once and nearly all of the measured wait
    // comes from SettleAfterAbort.
    port.CancelEvent().Set();
    Bytes buffer(4);
    const auto abortedAround = Clock::now();
    ASSERT_EQ(port.Read(buffer), CComport::kAborted);
    ASSERT_TRUE(port.Aborted());
    port.SettleAfterAbort();
    EXPECT_GE(Since(abortedAround), 550ms);
    EXPECT_FALSE(port.Aborted());
    EXPECT_FALSE(port.CancelEvent().IsSet());
    // Without an abort there is nothing to wait for.
    const auto start = Clock::now();
    port.SettleAfterAbort();
    EXPECT_LT(Since(start), 500ms);
}

// With no reopen attempts set, a hang-up ends the waiting read with kFailed and closes the port.
// Later reads and writes fail as well.
TEST_F(PortOnPty, APulledDeviceClosesThePort) {
    ASSERT_TRUE(port.SetTimeouts(Timeouts(10000, 0, 10000)));
    WaitingRead read(port, pty);
    const auto start = Clock::now();
    pty.HangUp();
    EXPECT_EQ(read.result.get(), CComport::kFailed);
    EXPECT_LT(Since(start), 5000ms);
    EXPECT_FALSE(port.IsOpen());
    Bytes buffer(1);
    EXPECT_EQ(port.Read(buffer), CComport::kFailed);
    EXPECT_EQ(port.Write(buffer), CComport::kFailed);
}

// A write that meets the hang-up also closes the port.
TEST_F(PortOnPty, AWriteToAPulledDeviceFails) {
    pty.HangUp();
    const Bytes frame{1, 2, 3};
    EXPECT_EQ(port.Write(frame), CComport::kFailed);
    EXPECT_FALSE(port.IsOpen());
}

// The port is named by a link that the test points at a new terminal, as a udev name follows a
// USB adapter that is plugged in again.
struct ReplugPort : ::testing::Test {
    std::filesystem::path folder;
    std::filesystem::path link;

    // The folder name carries the process id and the test name, so runs side by side do not share
    // a link. TearDown removes the folder with everything inside it.
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("trv340-replug-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        link = folder / "port";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // The new link is made beside the old one and renamed over it, replacing it in one step, so
    // the port never finds the name missing.
    void PointAt(const std::string& target) {
        const auto fresh = folder / "port.new";
        std::filesystem::create_symlink(target, fresh);
        std::filesystem::rename(fresh, link);
    }
};

// With three reopen attempts, the hang-up of the first pair makes the port reopen the link, now
// aimed at the second pair, with the same settings and timeouts. The waiting read carries on there
// and gets all eight bytes.
TEST_F(ReplugPort, ReopenAttemptsContinueOnTheReplugedDeviceWithTheSameSettings) {
    auto first = std::make_unique<CPtyPair>();
    CPtyPair second;
    PointAt(first->SlavePath());
    CComport port;
    port.SetReopenAttempts(3);
    DCB dcb = DefaultLineSettings(19200);
    ASSERT_TRUE(port.Reopen(link.string(), dcb, Timeouts(10000, 0, 10000)));

    WaitingRead read(port, *first);
    PointAt(second.SlavePath());
    first->HangUp();
    // The interrupted read starts again on the new device.
    ASSERT_TRUE(test::WaitUntil([&] { return port.IsOpen() && port.StoredDcb() == dcb; }));
    second.Send({1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ(read.result.get(), 8);
    DCB now;
    ASSERT_TRUE(port.GetCommState(now));
    EXPECT_EQ(now.BaudRate, 19200u);
    COMMTIMEOUTS t;
    ASSERT_TRUE(port.GetCommTimeouts(t));
    EXPECT_EQ(t, Timeouts(10000, 0, 10000));
}

// The link is aimed at a path that does not exist, so each reopen attempt fails. The cancel event
// ends the attempts early, the read reports kFailed rather than kAborted, and the port stays
// closed.
TEST_F(ReplugPort, CancelEndsTheReopenAttempts) {
    auto pty = std::make_unique<CPtyPair>();
    PointAt(pty->SlavePath());
    CComport port;
    port.SetReopenAttempts(30);
    ASSERT_TRUE(port.Reopen(link.string(), DefaultLineSettings(9600), Timeouts(10000, 0, 10000)));
    WaitingRead read(port, *pty);
    PointAt((folder / "gone").string());
    pty->HangUp();
    // Waits for the hang-up to close the port, so the cancel lands during the reopen attempts.
    ASSERT_TRUE(test::WaitUntil([&] { return !port.IsOpen(); }));
    const auto start = Clock::now();
    port.CancelEvent().Set();
    EXPECT_EQ(read.result.get(), CComport::kFailed);
    EXPECT_LT(Since(start), 5000ms);  // thirty attempts would take thirty seconds
    EXPECT_FALSE(port.IsOpen());
    EXPECT_TRUE(port.CancelEvent().IsSet());  // left for the caller to see
}

}  // namespace
}  // namespace trv
