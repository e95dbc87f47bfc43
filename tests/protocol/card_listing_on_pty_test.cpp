// A card listing against a scripted device that gives answers meant for earlier requests: the
// listing must not end early because a late answer repeats the entry before.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/session_operations.h"
#include "tests/link/session_fixture.h"

namespace trv::test {
namespace {

// Recorded from a device: listing "\ARCH\*.*" and its entries 1 and 2, and the end of a listing.
const Bytes kListArch = Hex("10 47 01 0a 5c 41 52 43 48 5c 2a 2e 2a 00 32 b5 00");
const Bytes kDot = Hex("10 47 01 0f 00 03 10 00 00 00 00 0a 2d 0d 02 0b 1a 2e 00 56 52");
const Bytes kDotDot = Hex("10 47 02 10 00 02 10 00 00 00 00 15 0b 12 0c 0c 1a 2e 2e 00 92 c1");
const Bytes kFirstFile =
    Hex("10 47 02 1c 00 00 20 00 00 01 f4 0a 2d 0d 02 0b 1a 32 30 32 36 2d 31 31 2d 30 32 2e 63 73 76 00 16 b1");
const Bytes kNoMoreEntries = Hex("10 c7 06 a2 37");

// The entry record of the first file with another day in its name: 2026-11-03.csv.
Bytes SecondFile() {
    Bytes frame(kFirstFile.begin(), kFirstFile.end() - 2);
    frame[frame.size() - 6] = '3';
    return WithCrc(frame);
}

std::vector<std::string> Names(const std::vector<SFileInfo>& entries) {
    std::vector<std::string> names;
    for (const SFileInfo& entry : entries) names.push_back(entry.name);
    return names;
}

TEST_F(SessionOnPty, LateAnswersThatRepeatAnEntryDoNotEndTheListing) {
    session.SetRetryCount(2);
    const std::size_t itemRequest = 9;  // entry number request with its padding byte
    // Entry 3 is answered twice with entry 2, as when two timed-out attempts of the exchange
    // before were answered late; the third answer is the real one.
    CScriptedPeer peer(pty, {{kListArch.size(), kDot},
                             {itemRequest, kDotDot},
                             {itemRequest, kFirstFile},
                             {itemRequest, kFirstFile},
                             {itemRequest, kFirstFile},
                             {itemRequest, SecondFile()},
                             {itemRequest, kNoMoreEntries}});
    const auto entries = GetDirectoryListing(session, 0x10, "\\ARCH\\*.*", true, nullptr);
    EXPECT_EQ(Names(entries), (std::vector<std::string>{"..", "2026-11-02.csv", "2026-11-03.csv"}));
    EXPECT_EQ(session.LastBusError(), BusError::NoMoreFiles);
    EXPECT_TRUE(peer.WaitDone());
}

TEST_F(SessionOnPty, ADeviceThatEndsByRepeatingAnEntryEndsTheListing) {
    session.SetRetryCount(2);
    const std::size_t itemRequest = 9;
    // Entry 3 repeats entry 2 on every ask: the device ends its listing that way.
    CScriptedPeer peer(pty, {{kListArch.size(), kDot},
                             {itemRequest, kDotDot},
                             {itemRequest, kFirstFile},
                             {itemRequest, kFirstFile},
                             {itemRequest, kFirstFile},
                             {itemRequest, kFirstFile},
                             {itemRequest, kFirstFile}});
    const auto entries = GetDirectoryListing(session, 0x10, "\\ARCH\\*.*", true, nullptr);
    EXPECT_EQ(Names(entries), (std::vector<std::string>{"..", "2026-11-02.csv"}));
    EXPECT_TRUE(peer.WaitDone()) << "the entry is asked for once and then as often as an exchange makes attempts";
    EXPECT_EQ(peer.Requests().size(), 7u);
}

}  // namespace
}  // namespace trv::test
