#pragma once
// Gathers the entries of a card directory listing as the device hands them out: first the
// directory information (position 0), then the entries 1, 2, 3, ...
//
// A subfolder's listing begins with its own "." and ".." entries: "." is skipped, ".." is kept
// (the file manager goes up with it). Anywhere else, and for any name that holds "/", "\" or is
// empty, the entry is left out and its name reported in RejectedNames(): such a name must never
// become part of a local path.
//
// A device that repeats the entry it gave last ends the listing; the comparison is with the last
// name received, not the last one kept, so that a device repeating "." or a rejected name
// cannot make the listing endless either.

#include <cstdint>
#include <string>
#include <vector>

#include "link/bus_error.h"
#include "protocol/records/device_records.h"

namespace trv {

// Whether a listing that ended with this bus error ended as a device ends one: "no more files",
// "no files" (a folder without entries, such as the root of an empty card), or none at all (the
// device repeated its last entry). Any other error cut the listing short, so entries may be
// missing. The one rule for every caller of GetDirectoryListing.
bool ListingEndedNormally(BusError end);

class CCardListing {
public:
    // Offers the entry of the next position. False when the listing ends here (the entry repeats
    // the last one); the entry is then not taken.
    bool Offer(SFileInfo entry);

    const std::vector<SFileInfo>& Entries() const { return entries_; }
    std::vector<SFileInfo> TakeEntries() { return std::move(entries_); }
    const std::vector<std::string>& RejectedNames() const { return rejected_; }

    // The entry numbers of the directory entry request are 16-bit: no listing goes past this.
    static constexpr std::uint16_t kLastEntryNumber = 0xFFFF;

private:
    std::size_t position_ = 0;
    std::vector<SFileInfo> entries_;
    std::vector<std::string> rejected_;
    std::string lastName_;
};

}  // namespace trv
