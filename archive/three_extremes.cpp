/*
 * Computes each channel's three largest and smallest values by the rank rule in the header.
 * CThreeExtremesFinder::Add numbers every fed record and keeps only a bounded set of entries.
 * Result sorts those entries back into feed order and hands them to RanksOfList, which applies the
 * rule. FindThreeExtremes drives one finder per channel over an in-memory table. CalcThreeExtremes
 * drives one finder per picked channel from a streaming read of the files.
 */
#include "archive/three_extremes.h"

#include <algorithm>

namespace trv {
namespace {

// The steps of the ranks on a (short) list of records in table order.
std::array<SExtremeRank, 3> RanksOfList(std::vector<ValueRecord> list) {
    std::array<SExtremeRank, 3> ranks{};
    // Both searches use a strict comparison, so on equal values the earliest index wins.
    auto firstLargest = [&list] {
        std::size_t best = 0;
        for (std::size_t i = 1; i < list.size(); ++i) {
            if (list[i].value > list[best].value) best = i;
        }
        return best;
    };
    auto firstSmallest = [&list] {
        std::size_t best = 0;
        for (std::size_t i = 1; i < list.size(); ++i) {
            if (list[i].value < list[best].value) best = i;
        }
        return best;
    };
    if (list.empty()) return ranks;
    // When even the smallest value is kNoValue, every record lacks a value, and they all stay as
    // candidates.
    if (list[firstSmallest()].value != kNoValue) {
        std::erase_if(list, [](const ValueRecord& r) { return r.value == kNoValue; });
    }
    for (SExtremeRank& rank : ranks) {
        if (list.empty()) break;
        const std::size_t largest = firstLargest();
        const std::size_t smallest = firstSmallest();
        rank.maximum = list[largest];
        rank.minimum = list[smallest];
        // The larger index is erased first, so the smaller one still points at the same record.
        // For example, with largest at 4 and smallest at 1, index 4 goes first, then index 1.
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(std::max(largest, smallest)));
        // Equal indices mean one record is both extremes, for instance the only one left, and only
        // that one is removed.
        if (largest != smallest) list.erase(list.begin() + static_cast<std::ptrdiff_t>(std::min(largest, smallest)));
    }
    return ranks;
}

}  // namespace

void CThreeExtremesFinder::Add(double value, const SMoment& moment) {
    // Every record gets an order number and can enter first_ before the no-value return, so a
    // channel without values still has ranks.
    const SEntry entry{count_++, ValueRecord{channel_, value, moment}};
    if (first_.size() < 3) first_.push_back(entry);
    if (value == kNoValue) return;
    // Most records rank behind all kept ones on both sides once five are kept.
    if (largest_.size() == kKept && value <= largest_.back().record.value && value >= smallest_.back().record.value) {
        return;
    }
    // Later records rank behind earlier ones of the same value: insert after those.
    auto place = [&entry](std::vector<SEntry>& kept, auto before) {
        const auto at = std::find_if(kept.begin(), kept.end(),
                                     [&](const SEntry& e) { return before(entry.record.value, e.record.value); });
        // If the value beats no kept entry and the list is full, it is discarded.
        if (at == kept.end() && kept.size() >= kKept) return;
        kept.insert(at, entry);
        // For example, largest values 9,7,7,5,3 and a new 7: it goes before 5, giving 9,7,7,7,5,
        // and the 3 is popped.
        if (kept.size() > kKept) kept.pop_back();
    };
    place(largest_, [](double a, double b) { return a > b; });
    place(smallest_, [](double a, double b) { return a < b; });
}

SChannelExtremes CThreeExtremesFinder::Result() const {
    // With any value, the ranks come from the kept largest and smallest; without, records
    // without a value stay and the first three are the ranks.
    std::vector<SEntry> entries = largest_.empty() ? first_ : largest_;
    if (!largest_.empty()) entries.insert(entries.end(), smallest_.begin(), smallest_.end());
    // A record can sit in both lists. Sorting by order and unique on order keeps one copy in feed
    // order.
    std::sort(entries.begin(), entries.end(), [](const SEntry& a, const SEntry& b) { return a.order < b.order; });
    entries.erase(std::unique(entries.begin(), entries.end(),
                              [](const SEntry& a, const SEntry& b) { return a.order == b.order; }),
                  entries.end());
    std::vector<ValueRecord> list;
    list.reserve(entries.size());
    for (const SEntry& e : entries) list.push_back(e.record);
    return SChannelExtremes{channel_, RanksOfList(std::move(list))};
}

std::vector<SChannelExtremes> FindThreeExtremes(const SValueTable& table) {
    std::vector<SChannelExtremes> result;
    result.reserve(table.channels.size());
    for (std::size_t k = 0; k < table.channels.size(); ++k) {
        CThreeExtremesFinder finder(table.channels[k]);
        for (std::size_t row = 0; row < table.Rows(); ++row) finder.Add(table.Value(row, k), table.moments[row]);
        result.push_back(finder.Result());
    }
    return result;
}

std::optional<SExtremesResult> CalcThreeExtremes(const std::vector<std::string>& files,
                                                 const PickedChannels& picked,
                                                 const SArchiveTaskHooks& hooks) {
    std::vector<CThreeExtremesFinder> finders;
    for (std::size_t k = 0; k < picked.size(); ++k) {
        if (picked[k]) finders.emplace_back(static_cast<std::int32_t>(k));
    }
    const SArchiveReadReport read = ReadArchiveRows(files, picked, hooks, [&finders](const SArchiveRow& row) {
        for (CThreeExtremesFinder& finder : finders) {
            // Each finder's channel is its index in picked, which also indexes the row's values.
            finder.Add(row.values[static_cast<std::size_t>(finder.Channel())], row.moment);
        }
    });
    if (read.stopped || hooks.StopRequested()) return std::nullopt;
    SExtremesResult result;
    result.unreadableFiles = read.unreadableFiles;
    // Without rows, the outcome stays NoValues with only the unreadable files filled in.
    if (read.rows == 0) return result;
    result.outcome = ValueSelectionOutcome::Found;
    for (const CThreeExtremesFinder& finder : finders) result.channels.push_back(finder.Result());
    return result;
}

}  // namespace trv
