// The card codecs against the recorded conversation with an independently written device: the
// requests byte for byte, the entry records, chunks with their offset echo, exceptions and the
// card status with its little-endian sizes.

#include <gtest/gtest.h>

#include <string>

#include "frame_sample.h"
#include "protocol/card_answers.h"
#include "protocol/card_listing.h"
#include "protocol/card_path.h"
#include "protocol/card_requests.h"

namespace trv {
namespace {

using test::Bytes;
using test::Exchange;

// The address the requests are framed for; the recorded requests must carry the same one.
constexpr std::uint8_t kSlave = 16;

// A card request is function 0x47 with the sub-function and the data length ahead of the data. It
// then goes through the shared framing, padding included.
Bytes Frame(const SCardRequest& request) {
    Bytes data{static_cast<std::uint8_t>(request.function),
               static_cast<std::uint8_t>(request.data.size())};
    data.insert(data.end(), request.data.begin(), request.data.end());
    return test::RequestFrame(kSlave, 0x47, data);
}

// The card exception an answer carries (function byte 0xC7), or 0 for a normal answer.
BusError ExceptionOf(const Bytes& answer, ECardFunction function) {
    // An answer too short to hold a code, or with any other function byte, counts as normal. A
    // code the sub-function does not map gives InvalidAnswerData.
    if (answer.size() < 3 || answer[1] != 0xC7) return BusError::None;
    for (const auto& m : CardAnswerRules(function).exceptions)
        if (m.exceptionCode == answer[2]) return m.error;
    return BusError::InvalidAnswerData;
}

// The answer must repeat the sub-function at byte 2 and pass the rules' checker before it is
// decoded. A failed decode returns an empty entry, so the test fails on its fields instead of
// stopping.
SFileInfo EntryOf(const test::SSampleExchange& e, const SCardRequest& request) {
    EXPECT_EQ(e.answer[2], static_cast<std::uint8_t>(request.function));
    const Bytes data = test::CardAnswerData(e.answer);
    EXPECT_TRUE(CardAnswerRules(request.function).checkAnswer(request.data, data));
    const auto entry = DecodeEntryRecord(data);
    EXPECT_TRUE(entry);
    return entry.value_or(SFileInfo{});
}

// In the root, the directory information is itself the first entry, ARCH, with no "." ahead of it,
// so the listing keeps it. Item numbers then run from 1 until the device answers entry 2 with the
// no-more-files exception.
TEST(SampleFrames, ListingTheRoot) {
    const auto info = *DirectoryInfoRequest(CardListingMask("\\"));
    const auto& first = Exchange("card: start listing the root");
    EXPECT_EQ(Frame(info), first.request);
    CCardListing listing;
    const SFileInfo arch = EntryOf(first, info);
    EXPECT_EQ(arch.name, "ARCH");
    EXPECT_TRUE(arch.IsDirectory());
    EXPECT_EQ(arch.entryCount, 3);
    EXPECT_TRUE(listing.Offer(arch));

    const auto item1 = DirectoryItemRequest(1);
    const auto& second = Exchange("card: entry 1 of the root");
    EXPECT_EQ(Frame(item1), second.request);
    const SFileInfo readme = EntryOf(second, item1);
    EXPECT_EQ(readme.name, "readme.txt");
    EXPECT_EQ(readme.size, 3u);
    EXPECT_EQ(readme.attributes, 0x20);
    EXPECT_EQ((std::array<int, 6>{readme.year, readme.month, readme.day, readme.hour, readme.minute,
                                  readme.second}),
              (std::array<int, 6>{26, 11, 2, 13, 45, 10}));
    EXPECT_TRUE(listing.Offer(readme));

    const auto& end = Exchange("card: entry 2 (no more entries)");
    EXPECT_EQ(Frame(DirectoryItemRequest(2)), end.request);
    EXPECT_EQ(ExceptionOf(end.answer, ECardFunction::DirectoryItem), BusError::NoMoreFiles);
    EXPECT_EQ(listing.Entries().size(), 2u);
}

// A subfolder starts with ".", which the listing skips, then ".." and the file, so two of the
// three offers are kept.
TEST(SampleFrames, ListingASubfolder) {
    const auto info = *DirectoryInfoRequest(CardListingMask("\\ARCH\\"));
    const auto& first = Exchange("card: start listing \\ARCH\\");
    EXPECT_EQ(Frame(info), first.request);
    CCardListing listing;
    EXPECT_TRUE(listing.Offer(EntryOf(first, info)));
    EXPECT_TRUE(
        listing.Offer(EntryOf(Exchange("card: entry 1 of \\ARCH\\"), DirectoryItemRequest(1))));
    const SFileInfo csv = EntryOf(Exchange("card: entry 2 of \\ARCH\\"), DirectoryItemRequest(2));
    EXPECT_EQ(csv.size, 500u);
    EXPECT_TRUE(listing.Offer(csv));
    ASSERT_EQ(listing.Entries().size(), 2u);
    EXPECT_EQ(listing.Entries()[0].name, "..");
    EXPECT_EQ(listing.Entries()[1].name, "2026-11-02.csv");
    EXPECT_TRUE(listing.RejectedNames().empty());
}

TEST(SampleFrames, ReadingAFileInChunks) {
    const auto first = *ReadFirstRequest(0, JoinCardPath("\\ARCH", "2026-11-02.csv"));
    const auto& e1 = Exchange("card: first chunk");
    EXPECT_EQ(Frame(first), e1.request);
    const Bytes data1 = test::CardAnswerData(e1.answer);
    EXPECT_TRUE(CardAnswerRules(first.function).checkAnswer(first.data, data1));
    const auto chunk1 = ChunkBytes(data1, 0);
    ASSERT_TRUE(chunk1);
    EXPECT_EQ(chunk1->size(), kCardChunkSize);
    EXPECT_EQ(Bytes(chunk1->begin(), chunk1->end()), Bytes(kCardChunkSize, 'x'));

    // The next offset counts the file bytes already received, and the device must echo exactly
    // that number.
    const auto next = ReadNextRequest(492);
    const auto& e2 = Exchange("card: next chunk at offset 492");
    EXPECT_EQ(Frame(next), e2.request);
    const Bytes data2 = test::CardAnswerData(e2.answer);
    EXPECT_TRUE(CardAnswerRules(next.function).checkAnswer(next.data, data2));
    EXPECT_FALSE(CardAnswerRules(next.function).checkAnswer(ReadNextRequest(246).data, data2))
        << "an echo of another offset";
    // 492 + 8 = 500, the size the subfolder listing reports for this file, so this chunk ends it.
    // Offset 600 lies beyond and draws the offset exception.
    EXPECT_EQ(ChunkBytes(data2, 492)->size(), 8u);

    const auto& beyond = Exchange("card: a chunk beyond the end");
    EXPECT_EQ(Frame(ReadNextRequest(600)), beyond.request);
    EXPECT_EQ(ExceptionOf(beyond.answer, ECardFunction::ReadNext), BusError::FileOffsetError);
}

TEST(SampleFrames, CardStatus) {
    const auto& e = Exchange("card status");
    EXPECT_EQ(Frame(CardStatusRequest()), e.request);
    const Bytes data = test::CardAnswerData(e.answer);
    // The status request carries no data, so its checker gets an empty request.
    EXPECT_TRUE(CardAnswerRules(ECardFunction::Status).checkAnswer({}, data));
    const auto s = DecodeCardStatus(data);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->cardState, 1u);
    EXPECT_EQ(s->statusBit7, 0u);
    EXPECT_EQ(s->totalSize, 2147483648u);
    EXPECT_EQ(s->freeSpace, 0x7FFFFE09u);
}

}  // namespace
}  // namespace trv
