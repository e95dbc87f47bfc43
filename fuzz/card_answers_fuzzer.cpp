// Memory-card answers: entry records, chunks, delete and status answers as the device gives them,
// a listing built from a run of entry records, and the local paths their names lead to.
//
// Input: records, each a length byte followed by that many bytes (a short last record takes
// what is left). Every record is checked as the answer of every sub-function and decoded; the
// entry records are offered to one listing in order.
//
// Properties: an answer the sub-function's check accepts decodes; a listing ends, keeps only
// names that may become part of a local path (and the ".." it begins with) and reports the rest;
// no card path leads outside the local folder it is mirrored into.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/codepage.h"
#include "protocol/card_answers.h"
#include "protocol/card_listing.h"
#include "protocol/card_path.h"
#include "protocol/card_requests.h"

namespace trv::fuzz {
namespace {

namespace fs = std::filesystem;
using Bytes = std::span<const std::uint8_t>;

const fs::path kFolder = "/home/engineer/card";

std::uint32_t BigEndian32(Bytes b) {
    return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
}

// Lexically inside the folder, or the folder itself.
bool InsideFolder(const fs::path& path) {
    const fs::path relative = path.lexically_normal().lexically_relative(kFolder);
    return !relative.empty() && *relative.begin() != ".." && relative.is_relative();
}

void CheckLocalPath(std::string_view cardPath) {
    const auto local = LocalPathOfCardPath(kFolder, cardPath);
    if (local) FUZZ_CHECK(InsideFolder(*local));
}

// Every sub-function's check, with the request a program would have sent.
void CheckAsEveryAnswer(Bytes answer) {
    const std::uint32_t offset = answer.size() >= 4 ? BigEndian32(answer.first(4)) : 0;
    const SCardRequest requests[] = {
        *DirectoryInfoRequest("\\*.*"),           DirectoryItemRequest(1),
        *ReadFirstRequest(offset, "\\A\\F.CSV"), ReadNextRequest(offset),
        *DeleteRequest("\\A\\F.CSV"),            CardStatusRequest(),
    };
    for (const SCardRequest& request : requests) {
        if (!IsValidCardAnswer(request.function, request.data, answer)) continue;
        switch (request.function) {
            case ECardFunction::DirectoryInfo:
            case ECardFunction::DirectoryItem:
                FUZZ_CHECK(DecodeEntryRecord(answer).has_value());
                break;
            case ECardFunction::ReadFirst:
            case ECardFunction::ReadNext: {
                const auto chunk = ChunkBytes(answer, offset);
                FUZZ_CHECK(chunk && chunk->size() + 4 == answer.size() &&
                           chunk->size() <= kCardChunkSize);
                break;
            }
            case ECardFunction::Delete: FUZZ_CHECK(answer.size() == 1); break;
            case ECardFunction::Status: FUZZ_CHECK(DecodeCardStatus(answer).has_value()); break;
        }
    }
    if (const auto status = DecodeCardStatus(answer))
        FUZZ_CHECK(status->cardState <= 7 && status->statusBit7 <= 1);
}

void CheckListing(const CCardListing& listing) {
    for (std::size_t i = 0; i < listing.Entries().size(); ++i) {
        const std::string& name = listing.Entries()[i].name;
        if (name == "..") {
            FUZZ_CHECK(i < 2);  // only as one of the first two positions, the listing's own
            continue;
        }
        FUZZ_CHECK(IsSafeCardName(name));
        const auto local = LocalPathOfCardPath(kFolder, JoinCardPath("\\ARCH", name));
        FUZZ_CHECK(local && InsideFolder(*local) && local->filename() == name);
    }
    for (const std::string& name : listing.RejectedNames()) FUZZ_CHECK(!IsSafeCardName(name));
}

}  // namespace
}  // namespace trv::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trv;
    using namespace trv::fuzz;
    CCardListing listing;
    bool listingOpen = true;
    for (std::size_t at = 0; at < size;) {
        const std::size_t length = std::min<std::size_t>(data[at], size - at - 1);
        const Bytes record(data + at + 1, length);
        at += 1 + length;
        CheckAsEveryAnswer(record);
        CheckLocalPath(Cp1251ToUtf8(std::string(record.begin(), record.end())));
        const auto entry = DecodeEntryRecord(record);
        if (!entry || !listingOpen) continue;
        FUZZ_CHECK(entry->name.find('\0') == std::string::npos);
        listingOpen = listing.Offer(*entry);
    }
    CheckListing(listing);
    return 0;
}
