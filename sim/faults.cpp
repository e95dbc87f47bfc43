/*
 * Parses the fault option text into a FaultSpec and then applies that plan with a seeded random
 * generator. For each answer, FaultInjector decides whether to drop it, corrupt its CRC, prepend a
 * stray byte or delay it, and it counts answers to trigger a hang-up or a loss of carrier once.
 */
#include "sim/faults.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <utility>

namespace trv::sim {
namespace {

template <typename T>
bool ParseNumber(std::string_view text, T& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The whole text must be a number: "1.5" fails for an unsigned value and "12x" fails for any
    // type.
    return ec == std::errc() && ptr == end;
}

bool ParseProbability(std::string_view text, double& p) {
    // from_chars for double is in libstdc++ 11 and later.
    return ParseNumber(text, p) && p >= 0.0 && p <= 1.0;
}

// "all" or block names joined by "+"; false for an unknown or empty name.
bool ParseBlockKinds(std::string_view text, std::set<BlockKind>& kinds) {
    // "all" stands for exactly these eight blocks. Read-only blocks such as live cannot be named
    // at all.
    static constexpr std::pair<std::string_view, BlockKind> kWritable[] = {
        {"net", BlockKind::Net},         {"archive", BlockKind::Archive}, {"clock", BlockKind::Clock},
        {"key", BlockKind::Key},         {"channel", BlockKind::Channel}, {"current", BlockKind::Current},
        {"schedule", BlockKind::Schedule}, {"texts", BlockKind::Texts}};
    if (text == "all") {
        for (const auto& [name, kind] : kWritable) kinds.insert(kind);
        return true;
    }
    while (true) {
        const std::size_t plus = text.find('+');
        const std::string_view name = text.substr(0, plus);
        const auto* known = std::find_if(std::begin(kWritable), std::end(kWritable),
                                         [&](const auto& entry) { return entry.first == name; });
        // An empty name, as in "net+" or "+clock", matches nothing and fails the whole value.
        if (known == std::end(kWritable)) return false;
        kinds.insert(known->second);
        if (plus == std::string_view::npos) return true;
        text.remove_prefix(plus + 1);
    }
}

}  // namespace

std::optional<FaultSpec> ParseFaultSpec(std::string_view text, std::string& error) {
    FaultSpec plan;
    // Items are separated by commas. A trailing comma ends the loop, but an empty item between two
    // commas has no "=" and is an error. A key given twice keeps its last value.
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        const std::size_t eq = item.find('=');
        if (eq == std::string_view::npos) {
            error = "fault without a value: " + std::string(item);
            return std::nullopt;
        }
        const std::string_view key = item.substr(0, eq), value = item.substr(eq + 1);
        bool ok = false;
        if (key == "drop") ok = ParseProbability(value, plan.drop);
        else if (key == "crc") ok = ParseProbability(value, plan.crc);
        else if (key == "stray") ok = ParseProbability(value, plan.stray);
        else if (key == "late") ok = ParseProbability(value, plan.late);
        else if (key == "busy") ok = ParseNumber(value, plan.busy);
        else if (key == "seed") ok = ParseNumber(value, plan.seed);
        else if (key == "ignore-writes") ok = ParseBlockKinds(value, plan.ignoreWrites);
        else if (key == "hangup-after" || key == "carrier-lost-after") {
            unsigned k = 0;
            ok = ParseNumber(value, k) && k > 0;
            (key == "hangup-after" ? plan.hangupAfter : plan.carrierLostAfter) = k;
        } else if (key == "late-ms" || key == "reappear") {
            unsigned ms = 0;
            // The delay and reappear times are limited to one hour (3600000 ms).
            ok = ParseNumber(value, ms) && ms <= 3600000;
            (key == "late-ms" ? plan.lateBy : plan.reappear) = std::chrono::milliseconds(ms);
        } else {
            error = "unknown fault: " + std::string(key);
            return std::nullopt;
        }
        if (!ok) {
            error = "bad value for " + std::string(key) + ": " + std::string(value);
            return std::nullopt;
        }
    }
    return plan;
}

double FaultInjector::Draw() {
    return std::uniform_real_distribution<double>(0.0, 1.0)(random_);
}

AnswerFaults FaultInjector::NextAnswer(std::uint8_t address) {
    // All four numbers and the stray byte are drawn on every answer, whatever the probabilities
    // are. The random sequence for a given seed therefore stays the same when only one probability
    // changes.
    const double drop = Draw(), crc = Draw(), stray = Draw(), late = Draw();
    auto strayByte = static_cast<std::uint8_t>(random_() & 0xFF);
    // Flipping the top bit keeps the stray byte from equalling the device address: a draw of 0x01
    // for address 0x01 becomes 0x81.
    if (strayByte == address) strayByte ^= 0x80;
    AnswerFaults f;
    f.drop = drop < spec_.drop;
    f.corruptCrc = crc < spec_.crc;
    if (stray < spec_.stray) f.strayByte = strayByte;
    f.late = late < spec_.late;
    return f;
}

bool FaultInjector::TakeBusy() {
    if (busyLeft_ == 0) return false;
    --busyLeft_;
    return true;
}

bool FaultInjector::CountAnswerAndCheckHangup() {
    ++answers_;
    // Fires once, on the answer that brings the count to the limit. With hangup-after=3 the third
    // call returns true and every later call returns false.
    if (hungUp_ || !spec_.hangupAfter || answers_ < *spec_.hangupAfter) return false;
    hungUp_ = true;
    return true;
}

bool FaultInjector::CarrierLostNow() {
    // Reads the answer count without adding to it, so it depends on CountAnswerAndCheckHangup
    // having counted the current answer first. It fires only once.
    if (carrierLost_ || !spec_.carrierLostAfter || answers_ < *spec_.carrierLostAfter) return false;
    carrierLost_ = true;
    return true;
}

}  // namespace trv::sim
