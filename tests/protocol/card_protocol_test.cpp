// The memory-card requests and answers, the listing rules and the card paths, without a device.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/card_answers.h"
#include "protocol/card_listing.h"
#include "protocol/card_path.h"
#include "protocol/card_requests.h"

namespace trv {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends the text's bytes unchanged, so a record can carry code-page bytes or lack its closing
// zero.
Bytes Concat(Bytes a, const std::string& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Each request's data is what follows the sub-function and byte count. Numbers go high byte first:
// 0x0102 gives 01 02, and offset 0x01020304 gives 1 2 3 4 ahead of the path. Each path ends with
// one zero byte.
TEST(CardRequests, DataOfEachSubFunction) {
    EXPECT_EQ(DirectoryInfoRequest("\\*.*")->data, (Bytes{'\\', '*', '.', '*', 0}));
    EXPECT_EQ(DirectoryItemRequest(0x0102).data, (Bytes{0x01, 0x02}));
    EXPECT_EQ(ReadFirstRequest(0x01020304, "\\F")->data, (Bytes{1, 2, 3, 4, '\\', 'F', 0}));
    EXPECT_EQ(ReadNextRequest(0xA0B0C0D0).data, (Bytes{0xA0, 0xB0, 0xC0, 0xD0}));
    EXPECT_EQ(DeleteRequest("\\A\\")->data, (Bytes{'\\', 'A', 0})) << "the trailing separator goes";
    EXPECT_EQ(DeleteRequest("\\A\\F")->data, (Bytes{'\\', 'A', '\\', 'F', 0}));
    EXPECT_TRUE(CardStatusRequest().data.empty());
    EXPECT_EQ(ReadNextRequest(0).function, ECardFunction::ReadNext);
}

// Each Cyrillic letter becomes one byte, while the backslashes and the mask pass through
// unchanged.
TEST(CardRequests, PathsTravelInCodePage1251) {
    EXPECT_EQ(DirectoryInfoRequest("\\Архив\\*.*")->data,
              (Bytes{'\\', 0xC0, 0xF0, 0xF5, 0xE8, 0xE2, '\\', '*', '.', '*', 0}));
}

// Both limits meet at 250 data bytes. For a listing, 249 characters plus the zero make 250. For a
// first read, 245 characters plus the 4-byte offset and the zero also make 250. One more character
// is refused in either request. A zero inside a path is refused as well, since a zero already ends
// the path in the data.
TEST(CardRequests, PathsThatDoNotFitOrHoldANulAreRefused) {
    EXPECT_TRUE(DirectoryInfoRequest(std::string(249, 'a')));
    EXPECT_FALSE(DirectoryInfoRequest(std::string(250, 'a')));
    EXPECT_TRUE(ReadFirstRequest(0, std::string(245, 'a')));
    EXPECT_FALSE(ReadFirstRequest(0, std::string(246, 'a')));
    EXPECT_FALSE(DeleteRequest(std::string("\\a\0b", 4)));
    EXPECT_FALSE(ReadFirstRequest(0, std::string("\\a\0b", 4)));
}

// Builds a 13-byte head ahead of the name: entry count 0x0007 high byte first, the attribute byte,
// size 0x00010203 high byte first, then second 10, minute 45, hour 13, day 2, month 11 and year
// 26. The name and its zero follow, so a one-letter name makes 15 bytes.
Bytes EntryRecord(std::uint8_t attributes, const std::string& name) {
    return Concat({0x00, 0x07, attributes, 0x00, 0x01, 0x02, 0x03, 10, 45, 13, 2, 11, 26},
                  name + '\0');
}

// The same head decodes by attribute. With 0x20 the size is taken and the entry count reads 0.
// With 0x10 the entry count is taken, the size reads 0, and IsDirectory holds.
TEST(CardAnswers, EntryRecordOfAFileAndOfAFolder) {
    const auto file = DecodeEntryRecord(EntryRecord(0x20, "readme.txt"));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size, 0x010203u);
    EXPECT_EQ(file->entryCount, 0) << "a file keeps no entry count";
    EXPECT_EQ(file->attributes, 0x20);
    EXPECT_EQ(file->second, 10);
    EXPECT_EQ(file->minute, 45);
    EXPECT_EQ(file->hour, 13);
    EXPECT_EQ(file->day, 2);
    EXPECT_EQ(file->month, 11);
    EXPECT_EQ(file->year, 26);
    EXPECT_EQ(file->name, "readme.txt");

    const auto folder = DecodeEntryRecord(EntryRecord(0x10, "ARCH"));
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->entryCount, 7);
    EXPECT_EQ(folder->size, 0u) << "a folder keeps no size";
    EXPECT_TRUE(folder->IsDirectory());

    EXPECT_EQ(DecodeEntryRecord(EntryRecord(0x20, "\xC0\xF0"))->name, "Ар");
}

// A record needs the 13-byte head, at least one name byte and the zero. So 15 bytes pass, while 14
// bytes, a missing zero, 13 bytes or nothing at all fail.
TEST(CardAnswers, MalformedEntryRecordsAreRefused) {
    auto shortest = EntryRecord(0x20, "a");
    EXPECT_TRUE(DecodeEntryRecord(shortest));
    EXPECT_FALSE(DecodeEntryRecord(Bytes(shortest.begin(), shortest.end() - 1))) << "no zero";
    EXPECT_FALSE(DecodeEntryRecord(EntryRecord(0x20, ""))) << "14 bytes";
    EXPECT_FALSE(DecodeEntryRecord(Bytes(13, 0)));
    EXPECT_FALSE(DecodeEntryRecord(Bytes{}));
    // Bytes after the name's zero do not belong to it.
    EXPECT_EQ(DecodeEntryRecord(Concat(EntryRecord(0x20, "ab"), "junk"))->name, "ab");
}

// The first four data bytes echo the offset, high byte first: 00 00 01 EC is 1 × 256 + 236 = 492,
// so asking for 493 fails. At most 246 file bytes follow the echo, which puts a whole answer
// between 4 and 250 bytes.
TEST(CardAnswers, ChunksMustEchoTheOffset) {
    const Bytes answer{0, 0, 1, 0xEC, 'x', 'y'};
    const auto bytes = ChunkBytes(answer, 492);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(Bytes(bytes->begin(), bytes->end()), (Bytes{'x', 'y'}));
    EXPECT_FALSE(ChunkBytes(answer, 493));
    EXPECT_FALSE(ChunkBytes(Bytes{0, 0, 1}, 0)) << "shorter than the echo";
    EXPECT_TRUE(ChunkBytes(Bytes{0, 0, 0, 0}, 0)) << "an empty chunk";
    EXPECT_TRUE(ChunkBytes(Bytes(250, 0), 0));
    EXPECT_FALSE(ChunkBytes(Bytes(251, 0), 0)) << "more than 246 file bytes";
}

// The answer must be exactly 17 bytes: a state byte, then two 8-byte sizes stored low byte first.
// Bytes 1 to 8 (00 00 00 80 00 00 00 00) give 0x80000000 = 2147483648. Bytes 9 to 16 (01 to 08)
// give 0x0807060504030201. The first byte 0x81 gives state 1 with bit 7 reported apart, and 0x7F
// gives state 7.
TEST(CardAnswers, CardStatusSizesAreLittleEndian) {
    const Bytes answer{0x81, 0, 0, 0, 0x80, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    const auto s = DecodeCardStatus(answer);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->cardState, 1u);
    EXPECT_EQ(s->statusBit7, 1u);
    EXPECT_EQ(s->totalSize, 2147483648u);
    EXPECT_EQ(s->freeSpace, 0x0807060504030201u);
    EXPECT_EQ(
        DecodeCardStatus(Bytes{0x7F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})->cardState,
        7u);
    EXPECT_FALSE(DecodeCardStatus(Bytes(16, 0)));
    EXPECT_FALSE(DecodeCardStatus(Bytes(18, 0)));
}

// The checker sees the request data too, so echoes are compared: a read whose answer repeats
// offset 6 for a request of 5 fails, and so does an answer of 00 01 00 00 to 00 01 00 00's
// neighbour 00 00 01 00. A delete answer must be exactly one zero byte, and a status answer 17
// bytes. A 14-byte item record, whose name is empty, fails.
TEST(CardAnswers, EachSubFunctionChecksItsAnswer) {
    struct Case {
        ECardFunction function;
        Bytes request;
        Bytes answer;
        bool valid;
    };
    const Case cases[] = {
        {ECardFunction::DirectoryInfo, {'\\', 0}, EntryRecord(0x10, "."), true},
        {ECardFunction::DirectoryItem, {0, 1}, Bytes(14, 0), false},
        {ECardFunction::ReadFirst, {0, 0, 0, 5, 'F', 0}, {0, 0, 0, 5, 'x'}, true},
        {ECardFunction::ReadFirst, {0, 0, 0, 5, 'F', 0}, {0, 0, 0, 6, 'x'}, false},
        {ECardFunction::ReadNext, {0, 0, 1, 0}, {0, 0, 1, 0}, true},
        {ECardFunction::ReadNext, {0, 0, 1, 0}, {0, 1, 0, 0, 'x'}, false},
        {ECardFunction::Delete, {'F', 0}, {0}, true},
        {ECardFunction::Delete, {'F', 0}, {1}, false},
        {ECardFunction::Delete, {'F', 0}, {0, 0}, false},
        {ECardFunction::Status, {}, Bytes(17, 0), true},
        {ECardFunction::Status, {}, Bytes(16, 0), false},
    };
    for (const Case& c : cases) {
        const auto& check = CardAnswerRules(c.function).checkAnswer;
        ASSERT_TRUE(check);
        EXPECT_EQ(check(c.request, c.answer), c.valid) << static_cast<int>(c.function);
    }
}

TEST(CardAnswers, ExceptionCodesOfEachSubFunction) {
    struct Case {
        ECardFunction function;
        std::uint8_t exception;
        BusError error;  // None: not the sub-function's own code
    };
    const Case cases[] = {
        {ECardFunction::DirectoryInfo, 4, BusError::DirectoryListError},
        {ECardFunction::DirectoryInfo, 6, BusError::NoFiles},
        {ECardFunction::DirectoryInfo, 5, BusError::None},
        {ECardFunction::DirectoryItem, 4, BusError::DirectoryListError},
        {ECardFunction::DirectoryItem, 6, BusError::NoMoreFiles},
        {ECardFunction::ReadFirst, 4, BusError::FileReadError},
        {ECardFunction::ReadFirst, 5, BusError::FileOffsetError},
        {ECardFunction::ReadNext, 4, BusError::FileReadError},
        {ECardFunction::ReadNext, 5, BusError::FileOffsetError},
        {ECardFunction::ReadNext, 6, BusError::None},
        {ECardFunction::Delete, 4, BusError::FileDeleteError},
        {ECardFunction::Delete, 6, BusError::None},
        {ECardFunction::Status, 4, BusError::CardStatusReadError},
        {ECardFunction::Status, 2, BusError::None},
    };
    for (const Case& c : cases) {
        BusError found = BusError::None;
        // The last mapping with a matching code wins. None marks a code the sub-function does not
        // list, such as 5 for a directory start.
        for (const auto& m : CardAnswerRules(c.function).exceptions)
            if (m.exceptionCode == c.exception) found = m.error;
        EXPECT_EQ(found, c.error) << static_cast<int>(c.function) << " / " << int{c.exception};
    }
}

SFileInfo Entry(const std::string& name, std::uint8_t attributes = 0x20) {
    SFileInfo e;
    e.name = name;
    e.attributes = attributes;
    return e;
}

std::vector<std::string> Names(const std::vector<SFileInfo>& entries) {
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.name);
    return names;
}

struct ListingCase {
    const char* title;
    std::vector<std::string> offered;  // position 0 is the directory information
    std::size_t taken;                 // offers accepted before the listing ended
    std::vector<std::string> kept;
    std::vector<std::string> rejected;
};

TEST(CardListing, KeepsSkipsRejectsAndEnds) {
    const ListingCase cases[] = {
        {"a subfolder", {".", "..", "a.csv", "b.csv"}, 4, {"..", "a.csv", "b.csv"}, {}},
        {"the root", {"ARCH", "readme.txt"}, 2, {"ARCH", "readme.txt"}, {}},
        {"a repeated last entry", {".", "..", "a", "b", "b", "c"}, 4, {"..", "a", "b"}, {}},
        {"a device repeating \".\"", {".", ".", "."}, 1, {}, {}},
        {"dots later on", {".", "..", "a", ".", "..", "b"}, 6, {"..", "a", "b"}, {".", ".."}},
        {"names that would leave the folder",
         {".", "..", "x/y", "x\\y", "", "ok"},
         6,
         {"..", "ok"},
         {"x/y", "x\\y", ""}},
        {"a repeated rejected name", {"a/b", "a/b", "c"}, 1, {}, {"a/b"}},
    };
    // Each offer is compared with the one just before it, whether that one was kept, skipped or
    // rejected, and a match ends the listing. The second "b" ends it after 4 offers; the second
    // "." or "a/b" ends it after 1. A first offer of "." is skipped and a following ".." kept;
    // later dot names are rejected. Empty names or names with a separator are rejected without
    // ending the listing.
    for (const ListingCase& c : cases) {
        CCardListing listing;
        std::size_t taken = 0;
        for (const auto& name : c.offered) {
            if (!listing.Offer(Entry(name))) break;
            ++taken;
        }
        EXPECT_EQ(taken, c.taken) << c.title;
        EXPECT_EQ(Names(listing.Entries()), c.kept) << c.title;
        EXPECT_EQ(listing.RejectedNames(), c.rejected) << c.title;
    }
}

// A name passes when it is not empty, is neither "." nor "..", and holds no slash, backslash or
// zero byte. Dots inside a longer name and Cyrillic letters pass.
TEST(CardPath, SafeNames) {
    for (const char* name : {"a", "ARCH", "2026-11-02.csv", ".hidden", "a..b", "Архив"})
        EXPECT_TRUE(IsSafeCardName(name)) << name;
    for (const std::string& name :
         std::vector<std::string>{"", ".", "..", "a/b", "a\\b", "/", "\\", std::string("a\0b", 3)})
        EXPECT_FALSE(IsSafeCardName(name)) << name;
}

// Joining adds a backslash only when the folder lacks a trailing one; a mask appends "*.*" the
// same way. A delete path drops the trailing backslash of a folder.
TEST(CardPath, JoiningMasksAndDeletePaths) {
    EXPECT_EQ(JoinCardPath("\\", "A"), "\\A");
    EXPECT_EQ(JoinCardPath("\\A", "B"), "\\A\\B");
    EXPECT_EQ(JoinCardPath("\\A\\", "B"), "\\A\\B");
    EXPECT_EQ(CardListingMask("\\"), "\\*.*");
    EXPECT_EQ(CardListingMask("\\ARCH"), "\\ARCH\\*.*");
    EXPECT_EQ(CardListingMask("\\ARCH\\"), "\\ARCH\\*.*");
    EXPECT_EQ(CardDeletePath("\\A\\"), "\\A");
    EXPECT_EQ(CardDeletePath("\\A\\F.CSV"), "\\A\\F.CSV");
}

// Card paths split on backslashes, drop the empty parts from doubled or trailing separators, and
// join under the local folder; the root gives the folder itself. A "." or ".." part, or a slash
// inside a part, gives no path, so none of these inputs climbs out of the folder.
TEST(CardPath, LocalPathsStayInsideTheFolder) {
    EXPECT_EQ(LocalPathOfCardPath("/tmp/m", "\\A\\B\\F.CSV"),
              std::filesystem::path("/tmp/m/A/B/F.CSV"));
    EXPECT_EQ(LocalPathOfCardPath("/tmp/m", "\\A\\\\F.CSV\\"),
              std::filesystem::path("/tmp/m/A/F.CSV"));
    EXPECT_EQ(LocalPathOfCardPath("/tmp/m", "\\"), std::filesystem::path("/tmp/m"));
    for (const char* bad : {"\\..\\F", "\\A\\..\\..\\F", "\\.\\F", "\\A/..\\F", "\\A\\/etc"})
        EXPECT_FALSE(LocalPathOfCardPath("/tmp/m", bad)) << bad;
}

}  // namespace
}  // namespace trv
