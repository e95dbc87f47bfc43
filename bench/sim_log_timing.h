#pragma once
// Where the time of a file transfer goes, from the simulated device's request log (one line per
// request and answer, with the milliseconds since the device started).

#include <cstddef>
#include <string>
#include <vector>

namespace trv::bench {

struct SChunkTiming {
    // Read-next exchanges that brought a full chunk (the short last chunk of a file is left out,
    // so that the times compare with the line's ceiling for a full chunk).
    std::size_t chunks = 0;
    double deviceMs = 0;      // mean time from such a request to its answer (the device's part)
    double toolMs = 0;        // mean time from such an answer to the next read-next request (the tool's part)
    std::size_t cardReads = 0;  // read-first and read-next requests of any kind
};

SChunkTiming ChunkTimingOf(const std::vector<std::string>& logLines);

}  // namespace trv::bench
