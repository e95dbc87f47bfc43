#pragma once
// Exception codes the simulated device answers with.

#include <cstdint>

namespace trv::sim {

enum class Exception : std::uint8_t {
    kNone = 0,
    kIllegalFunction = 1,
    kIllegalAddress = 2,   // outside every block, across a block's end, or a block that refuses the access
    kIllegalValue = 3,     // a count, byte count or written value the device does not accept
    kCardError = 4,        // the card or the named file or folder cannot be read, written or deleted
    kBeyondEnd = 5,        // a chunk was asked for past the end of the file
    kNoMoreEntries = 6,    // the listing (or the name looked up) has no (more) entries
    kBusy = 8,
};

}  // namespace trv::sim
