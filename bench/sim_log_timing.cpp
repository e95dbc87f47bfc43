#include "bench/sim_log_timing.h"

#include <optional>
#include <sstream>

namespace trv::bench {

namespace {

// The byte count of a read-next answer that carries a full chunk: the offset echo and 246 bytes.
const std::string kFullChunkCount = "fa";

struct SLine {
    long ms = 0;
    std::string event;     // "rx", "tx", ...
    std::string function;  // second frame byte in hex
    std::string sub;       // third frame byte in hex
    std::string count;     // fourth frame byte in hex (the byte count of a card frame)
};

std::optional<SLine> Parse(const std::string& text) {
    std::istringstream in(text);
    SLine line;
    std::string address;
    if (!(in >> line.ms >> line.event >> address >> line.function >> line.sub)) return std::nullopt;
    in >> line.count;
    return line;
}

}  // namespace

SChunkTiming ChunkTimingOf(const std::vector<std::string>& logLines) {
    SChunkTiming timing;
    double deviceSum = 0, toolSum = 0;
    std::size_t toolGaps = 0;
    constexpr long kNone = -1;  // log times are never negative
    long requestAt = kNone;     // of the read-next request waiting for its answer
    long answerAt = kNone;      // of the read-next answer the tool has not followed up yet
    for (const std::string& text : logLines) {
        const auto line = Parse(text);
        if (!line || line->function != "47") continue;
        const bool readNext = line->sub == "04";
        if (line->event == "rx") {
            if (readNext || line->sub == "03") ++timing.cardReads;
            if (readNext && answerAt != kNone) {
                toolSum += static_cast<double>(line->ms - answerAt);
                ++toolGaps;
            }
            requestAt = readNext ? line->ms : kNone;
            answerAt = kNone;
        } else if (line->event == "tx" && readNext && line->count == kFullChunkCount && requestAt != kNone) {
            deviceSum += static_cast<double>(line->ms - requestAt);
            ++timing.chunks;
            answerAt = line->ms;
            requestAt = kNone;
        }
    }
    if (timing.chunks > 0) timing.deviceMs = deviceSum / static_cast<double>(timing.chunks);
    if (toolGaps > 0) timing.toolMs = toolSum / static_cast<double>(toolGaps);
    return timing;
}

}  // namespace trv::bench
