/*
 * Lays the archiving schedule out as one flag register followed by four seven-register ranges, 29
 * registers in all, with encode and decode using the same offsets.
 */
#include "protocol/schedule_codec.h"

namespace trv {
namespace {

constexpr std::size_t kWordsPerRange = 7;

}  // namespace

std::array<std::uint16_t, 29> EncodeSchedule(const CArchivingScheduleParameters& s) {
    std::array<std::uint16_t, 29> words{};
    // The device flag is inverted: register 0 holds 1 for scheduled archiving and 0 for
    // continuous, matching words[0] == 0 in DecodeSchedule.
    words[0] = BoolWord(!s.continuous);
    for (std::size_t k = 0; k < s.ranges.size(); ++k) {
        const SScheduleRange& r = s.ranges[k];
        // Range k starts at 1 + 7k (1, 8, 15, 22) and stores seconds, minutes and hours for the
        // start and then the end, the reverse of the record's field order.
        const std::size_t at = 1 + k * kWordsPerRange;
        words[at] = BoolWord(r.enabled);
        words[at + 1] = ByteFieldWord(r.startSecond);
        words[at + 2] = ByteFieldWord(r.startMinute);
        words[at + 3] = ByteFieldWord(r.startHour);
        words[at + 4] = ByteFieldWord(r.endSecond);
        words[at + 5] = ByteFieldWord(r.endMinute);
        words[at + 6] = ByteFieldWord(r.endHour);
    }
    return words;
}

std::optional<CArchivingScheduleParameters> DecodeSchedule(std::span<const std::uint16_t> words) {
    if (words.size() != kScheduleBlock.count) return std::nullopt;
    CArchivingScheduleParameters s;
    s.continuous = words[0] == 0;
    for (std::size_t k = 0; k < s.ranges.size(); ++k) {
        SScheduleRange& r = s.ranges[k];
        const std::size_t at = 1 + k * kWordsPerRange;
        r.enabled = words[at] != 0;
        r.startSecond = words[at + 1];
        r.startMinute = words[at + 2];
        r.startHour = words[at + 3];
        r.endSecond = words[at + 4];
        r.endMinute = words[at + 5];
        r.endHour = words[at + 6];
    }
    return s;
}

}  // namespace trv
