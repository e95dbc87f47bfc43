#pragma once
// The text of every result code of the archive tools: the key the language files give it under
// and the number of its built-in text, for the command line and the windows to look up. A code
// that shows nothing (a file written as asked, a run that ended normally) has an empty key and
// number 0. Texts with "%s" take the path of the file concerned; "%u" takes a line number.

#include <cstdint>
#include <string_view>

#include "archive/archive_merge.h"
#include "archive/signature_check.h"
#include "archive/signature_removal.h"
#include "archive/three_extremes.h"

namespace trv {

struct SArchiveTextKey {
    std::string_view key;
    std::uint16_t id = 0;
    bool Shown() const { return !key.empty(); }
};

SArchiveTextKey TextKeyOf(SignatureCheckResult result);
SArchiveTextKey TextKeyOf(SignatureRemovalResult result);
SArchiveTextKey TextKeyOf(MergeResult result);
SArchiveTextKey TextKeyOf(MergeInputResult result);
SArchiveTextKey TextKeyOf(ValueSelectionOutcome outcome);

// The line where a signed file was first changed (LocateSignatureMismatch), "%u" the line.
inline constexpr SArchiveTextKey kSignatureMismatchLineText{"IDS_DIGITAL_SIGNATURE_MISMATCH_LINE", 3001};

}  // namespace trv
