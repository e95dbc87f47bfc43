// The conversation recorded with a device implemented independently of ours, replayed request by
// request: the simulator, holding what that device held, must answer byte for byte the same.

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>

#include "tests/sim/signature_verifier.h"
#include "tests/sim/sim_test_support.h"

namespace trv::test {
namespace {

struct Exchange {
    std::string what;
    Bytes request;
    Bytes answer;
};

// The string value that follows "key": at or after from; empty when there is none.
std::string ValueOf(const std::string& json, const std::string& key, std::size_t& from) {
    const std::string marker = "\"" + key + "\": \"";
    const std::size_t at = json.find(marker, from);
    if (at == std::string::npos) return {};
    const std::size_t start = at + marker.size();
    const std::size_t end = json.find('"', start);
    from = end;
    return json.substr(start, end - start);
}

std::vector<Exchange> LoadConversation() {
    const std::string json = ReadFileBytes(std::string(TRV340_SOURCE_DIR) + "/tests/protocol/data/conversation.json");
    std::vector<Exchange> exchanges;
    for (std::size_t at = 0;;) {
        Exchange e;
        e.what = ValueOf(json, "what", at);
        if (e.what.empty()) break;
        e.request = FromHex(ValueOf(json, "request", at));
        e.answer = FromHex(ValueOf(json, "answer", at));
        exchanges.push_back(std::move(e));
    }
    return exchanges;
}

void SetLocalTime(const std::string& path, int y, int mo, int d, int h, int mi, int s) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    const timespec times[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

TEST(SimReplay, AnswersTheRecordedConversationByteForByte) {
    const auto exchanges = LoadConversation();
    ASSERT_EQ(exchanges.size(), 15u);

    // What the recorded device held: two files dated 2026-11-02 13:45:10 on a 2 GiB card, its
    // clock at 2026-12-12 18:11:32, the root folder last changed at 18:11:21.
    RunningSim s({.args = {"--clock", "2026-12-12 18:11:32", "--hold-clock", "--card-size", "2147483648"}});
    ASSERT_TRUE(s.sim.Running()) << s.sim.Error();
    const std::string card = s.sim.CardDir();
    ASSERT_EQ(::mkdir((card + "/ARCH").c_str(), 0755), 0);
    std::ofstream(card + "/ARCH/2026-11-02.csv", std::ios::binary) << std::string(500, 'x');
    std::ofstream(card + "/readme.txt", std::ios::binary) << "abc";
    for (const char* name : {"/ARCH/2026-11-02.csv", "/readme.txt", "/ARCH"}) SetLocalTime(card + name, 2026, 11, 2, 13, 45, 10);
    SetLocalTime(card, 2026, 12, 12, 18, 11, 21);

    for (const Exchange& e : exchanges) {
        ASSERT_TRUE(s.master.Send(e.request)) << e.what;
        EXPECT_EQ(ToHex(s.master.ReadAnswer()), ToHex(e.answer)) << e.what;
    }
}

}  // namespace
}  // namespace trv::test
