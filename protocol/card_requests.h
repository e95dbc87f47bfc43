#pragma once
// The memory-card requests of function 0x47: for each sub-function, the data bytes that follow
// the sub-function and byte count. Paths are sent in code page 1251 (the 8-bit code page card
// names travel in) with a closing zero byte.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace trv {

enum class ECardFunction : std::uint8_t {
    DirectoryInfo = 1,
    DirectoryItem = 2,
    ReadFirst = 3,
    ReadNext = 4,
    Delete = 5,
    Status = 6,
};

struct SCardRequest {
    ECardFunction function;
    std::vector<std::uint8_t> data;
};

// Each builder answers nullopt when the path holds a NUL or does not fit the request's 250 bytes.

// Directory information for a path with its mask ("\ARCH\*.*").
std::optional<SCardRequest> DirectoryInfoRequest(std::string_view maskedPath);
// Entry number n (from 1) of the directory last asked for.
SCardRequest DirectoryItemRequest(std::uint16_t n);
// The first chunk of a file from an offset.
std::optional<SCardRequest> ReadFirstRequest(std::uint32_t offset, std::string_view path);
// The next chunk of the file last opened, from an offset.
SCardRequest ReadNextRequest(std::uint32_t offset);
// Deletes a file or an empty directory; one trailing "\" is removed from the path.
std::optional<SCardRequest> DeleteRequest(std::string_view path);
// The card's state and sizes.
SCardRequest CardStatusRequest();

}  // namespace trv
