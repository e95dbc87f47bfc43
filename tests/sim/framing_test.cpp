// Framing as a device on a bus does it: padding byte or none, frames for others and broken frames
// ignored, exceptions where the device refuses.

#include <gtest/gtest.h>

#include "tests/sim/sim_test_support.h"

namespace trv::test {
namespace {

TEST(SimFraming, AnswersTheSameWithAndWithoutThePaddingByte) {
    RunningSim s;
    ASSERT_TRUE(s.sim.Running()) << s.sim.Error();
    ASSERT_TRUE(s.master.Ok());
    // Reads 13 registers from 0x0040. The answer is address, function, a byte count of 26, 26 data
    // bytes and 2 CRC bytes, which is 31 bytes.
    const Bytes body = {kSlave, 0x03, 0x00, 0x40, 0x00, 0x0D};
    // With the padding byte the frame is 6 + 2 + 1 = 9 bytes, and without it 8. The device must
    // give the same answer to both.
    const Bytes padded = s.master.Transact(body, true);
    const Bytes plain = s.master.Transact(body, false);
    ASSERT_EQ(padded.size(), 31u) << ToHex(padded);
    EXPECT_EQ(padded, plain);
    // A 0x11 request is 4 bytes: sent as 5 by the tool, as 4 by others.
    EXPECT_EQ(s.master.Transact({kSlave, 0x11}, true), s.master.Transact({kSlave, 0x11}, false));
}

TEST(SimFraming, IgnoresFramesForOtherAddressesAndFramesWithABadCrc) {
    RunningSim s;
    ASSERT_TRUE(s.sim.Running()) << s.sim.Error();
    ASSERT_TRUE(s.master.Send(Frame({17, 0x03, 0x00, 0x40, 0x00, 0x01})));
    ASSERT_TRUE(s.sim.WaitForLog("ignored other-address"));
    Bytes broken = Frame({kSlave, 0x03, 0x00, 0x40, 0x00, 0x01});
    // Index 6 is the low byte of the CRC that follows the 6-byte body, so flipping its lowest bit
    // corrupts only the checksum.
    broken[6] ^= 0x01;
    ASSERT_TRUE(s.master.Send(broken));
    ASSERT_TRUE(s.sim.WaitForLog("ignored bad-crc"));
    // A master waits for its time-out before it tries again; the device stays silent meanwhile.
    EXPECT_TRUE(s.master.Quiet(milliseconds(300)));
    // A normal read after the ignored frames shows the device is still in step; register 0x0040
    // starts at 5.
    const RegisterResult r = s.master.Read(kSlave, 0x0040, 1);
    EXPECT_EQ(r.exception, 0);
    EXPECT_EQ(r.values, std::vector<std::uint16_t>{5});
}

TEST(SimFraming, AnswersExceptionsWhereTheDeviceRefuses) {
    struct Case {
        const char* what;
        Bytes body;
        int exception;
    };
    // The codes follow Modbus: 1 is an unsupported function, 2 a refused address and 3 a refused
    // value. Reading 0x0E registers from 0x0040 crosses the end of the 13-register block that the
    // first test reads in full.
    const std::vector<Case> cases = {
        {"read input registers, a function the device lacks", {kSlave, 0x04, 0x00, 0x00, 0x00, 0x01}, 1},
        {"write single register", {kSlave, 0x06, 0x00, 0x40, 0x00, 0x05}, 1},
        {"card sub-function 9", {kSlave, 0x47, 0x09, 0x00}, 1},
        {"read outside every block", {kSlave, 0x03, 0x7F, 0x00, 0x00, 0x01}, 2},
        {"read across the end of a block", {kSlave, 0x03, 0x00, 0x40, 0x00, 0x0E}, 2},
        {"read the write-only key", {kSlave, 0x03, 0x00, 0xC0, 0x00, 0x08}, 2},
        {"read the gap after a channel block", {kSlave, 0x03, 0x01, 0x1F, 0x00, 0x01}, 2},
        {"read no register", {kSlave, 0x03, 0x00, 0x40, 0x00, 0x00}, 3},
        {"read 126 registers", {kSlave, 0x03, 0x20, 0x00, 0x00, 0x7E}, 3},
        {"write the live values", {kSlave, 0x10, 0x20, 0x00, 0x00, 0x01, 0x02, 0x00, 0x00}, 2},
        {"write the state", {kSlave, 0x10, 0x20, 0xC0, 0x00, 0x01, 0x02, 0x00, 0x00}, 2},
        {"write the adjustment block", {kSlave, 0x10, 0x30, 0x10, 0x00, 0x01, 0x02, 0x00, 0x00}, 2},
        {"write across the end of a block", {kSlave, 0x10, 0x00, 0x02, 0x00, 0x02, 0x04, 0, 1, 0, 1}, 2},
        {"byte count not twice the count", {kSlave, 0x10, 0x00, 0x40, 0x00, 0x02, 0x02, 0x00, 0x05}, 3},
        {"speed code 12", {kSlave, 0x10, 0x00, 0x00, 0x00, 0x01, 0x02, 0x00, 0x0C}, 3},
        {"slave address 0", {kSlave, 0x10, 0x00, 0x01, 0x00, 0x01, 0x02, 0x00, 0x00}, 3},
        {"month 13", {kSlave, 0x10, 0x00, 0x84, 0x00, 0x01, 0x02, 0x00, 0x0D}, 3},
        {"31 April", {kSlave, 0x10, 0x00, 0x83, 0x00, 0x03, 0x06, 0x00, 31, 0x00, 4, 0x07, 0xE8}, 3},
    };
    RunningSim s;
    ASSERT_TRUE(s.sim.Running()) << s.sim.Error();
    for (const Case& c : cases) {
        const Bytes answer = s.master.Transact(c.body);
        // An exception answer is address, function with the high bit set, code and two CRC bytes,
        // so ReadAnswer stops after 5 bytes.
        ASSERT_EQ(answer.size(), 5u) << c.what << ": " << ToHex(answer);
        // For example, the refused function 0x04 is answered with function 0x84.
        EXPECT_EQ(answer, Answer({kSlave, static_cast<std::uint8_t>(c.body[1] | 0x80), static_cast<std::uint8_t>(c.exception)}))
            << c.what;
    }
}

TEST(SimFraming, TextsBlockExistsOnlyAboveFirmware144) {
    // Each firmware gets its own simulator, and only 1.45 has the block at 0x4100.
    for (const char* firmware : {"1.44", "1.45"}) {
        RunningSim s({.args = {"--firmware", firmware}});
        ASSERT_TRUE(s.sim.Running()) << s.sim.Error();
        const bool present = std::string(firmware) == "1.45";
        const Bytes id = s.master.Transact({kSlave, 0x11});
        EXPECT_EQ(id, Answer([&] {
                      // The byte count 13 is the length of "TRV-340 V" (9 characters) plus "1.44"
                      // or "1.45" (4 characters).
                      Bytes b = {kSlave, 0x11, 13};
                      const std::string text = std::string("TRV-340 V") + firmware;
                      b.insert(b.end(), text.begin(), text.end());
                      return b;
                  }()));
        // Without the block, both the read and the write must be refused with exception 2.
        EXPECT_EQ(s.master.Read(kSlave, 0x4100, 62).exception, present ? 0 : 2) << firmware;
        EXPECT_EQ(s.master.Write(kSlave, 0x4100, {0x4142}), present ? 0 : 2) << firmware;
    }
}

}  // namespace
}  // namespace trv::test
