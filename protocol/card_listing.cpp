/*
 * Filters a card listing entry by entry: a position counter and the last name received decide
 * whether each offered entry ends the listing, is kept, skipped or rejected as unsafe.
 */
#include "protocol/card_listing.h"

#include "protocol/card_path.h"

namespace trv {
namespace {

// The directory's own "." and ".." come as the directory information and entry 1.
constexpr std::size_t kOwnEntries = 2;

}  // namespace

bool ListingEndedNormally(BusError end) {
    return end == BusError::None || end == BusError::NoFiles || end == BusError::NoMoreFiles;
}

bool CCardListing::Offer(SFileInfo entry) {
    const std::size_t position = position_++;
    // Position 0 has no entry before it, so even an empty first name cannot end the listing.
    if (position > 0 && entry.name == lastName_) return false;
    lastName_ = entry.name;
    const bool ownEntry = position < kOwnEntries && (entry.name == "." || entry.name == "..");
    if (ownEntry) {
        if (entry.name == "..") entries_.push_back(std::move(entry));
        return true;
    }
    if (!IsSafeCardName(entry.name)) {
        rejected_.push_back(std::move(entry.name));
        return true;
    }
    entries_.push_back(std::move(entry));
    return true;
}

}  // namespace trv
