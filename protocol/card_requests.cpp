/*
 * Builds the data bytes of each card request: fixed heads such as a big-endian offset or entry
 * number come first, and a path, when one is carried, is appended last through AppendPath, whose
 * refusal makes the builder answer nullopt.
 */
#include "protocol/card_requests.h"

#include "link/modbus_master.h"
#include "platform/codepage.h"
#include "protocol/card_path.h"

namespace trv {
namespace {

void AppendOffset(std::vector<std::uint8_t>& data, std::uint32_t offset) {
    // Most significant byte first: offset 0x00012345 gives 00 01 23 45.
    for (int shift = 24; shift >= 0; shift -= 8)
        data.push_back(static_cast<std::uint8_t>(offset >> shift));
}

// Appends the path in code page 1251 and its closing zero; false when it holds a NUL (the device
// would read a shorter path) or the data would pass the request's limit.
bool AppendPath(std::vector<std::uint8_t>& data, std::string_view path) {
    if (path.find('\0') != std::string_view::npos) return false;
    const std::string bytes = Utf8ToCp1251(path);
    // The +1 counts the closing zero; the check uses the converted length, which may differ from
    // the UTF-8 length.
    if (data.size() + bytes.size() + 1 > CModBusMaster::kMaxCardData) return false;
    data.insert(data.end(), bytes.begin(), bytes.end());
    data.push_back(0);
    return true;
}

std::optional<SCardRequest> WithPath(ECardFunction function, std::vector<std::uint8_t> head,
                                     std::string_view path) {
    SCardRequest request{function, std::move(head)};
    if (!AppendPath(request.data, path)) return std::nullopt;
    return request;
}

}  // namespace

std::optional<SCardRequest> DirectoryInfoRequest(std::string_view maskedPath) {
    return WithPath(ECardFunction::DirectoryInfo, {}, maskedPath);
}

SCardRequest DirectoryItemRequest(std::uint16_t n) {
    // High byte first: entry 258 gives 01 02.
    return {ECardFunction::DirectoryItem,
            {static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)}};
}

std::optional<SCardRequest> ReadFirstRequest(std::uint32_t offset, std::string_view path) {
    std::vector<std::uint8_t> head;
    AppendOffset(head, offset);
    return WithPath(ECardFunction::ReadFirst, std::move(head), path);
}

SCardRequest ReadNextRequest(std::uint32_t offset) {
    SCardRequest request{ECardFunction::ReadNext, {}};
    AppendOffset(request.data, offset);
    return request;
}

std::optional<SCardRequest> DeleteRequest(std::string_view path) {
    // The trailing separator is dropped before the path is checked and encoded.
    return WithPath(ECardFunction::Delete, {}, CardDeletePath(path));
}

SCardRequest CardStatusRequest() { return {ECardFunction::Status, {}}; }

}  // namespace trv
