#include "archive/archive_text_keys.h"

#include <array>

namespace trv {
namespace {

// Each table is indexed by the value of its code.
constexpr std::array<SArchiveTextKey, 5> kSignatureCheck = {{
    {"IDS_DIGITAL_SIGNATURE_CHECK_ERROR_NO_SIGNATURE", 294},
    {"IDS_DIGITAL_SIGNATURE_CHECK_ERROR_NOT_MATCHED", 295},
    {"IDS_DIGITAL_SIGNATURE_CHECK_MATCHED", 296},
    {"IDS_DIGITAL_SIGNATURE_CHECK_ERROR_FILE_ERROR", 297},
    {"IDS_DIGITAL_SIGNATURE_CHECK_ERROR_OPERATION_ERROR", 298},
}};

constexpr std::array<SArchiveTextKey, 7> kSignatureRemoval = {{
    {},                                          // Written
    {},                                          // Skipped, as the user chose
    {"IDS_REMOVE_SIGN_TARGET_IS_SOURCE", 3000},  // TargetIsSource, "%s" the source
    {"IDS_FILE_OPEN_ERROR", 274},                // SourceOpenError
    {"IDS_FILE_ACCESS_DENIED", 388},             // TargetCreateError, "%s" the target
    {"IDS_FILE_ERROR", 387},                     // ReadError
    {"IDS_FILE_ERROR", 387},                     // WriteError
}};

constexpr std::array<SArchiveTextKey, 5> kMerge = {{
    {},                               // Merged
    {},                               // Stopped
    {"IDS_FILE_ACCESS_DENIED", 388},  // OutputCreateError, "%s" the output
    {"IDS_FILE_ERROR", 387},          // OutputWriteError
    {"IDS_FILE_ERROR", 387},          // InputReadError
}};

constexpr std::array<SArchiveTextKey, 4> kMergeInput = {{
    {},                            // Merged
    {"IDS_FILE_OPEN_ERROR", 274},  // OpenError
    {"IDS_FILE_ERROR", 387},       // ReadError
    {},                            // NotReached
}};

constexpr std::array<SArchiveTextKey, 4> kValueSelection = {{
    {},                                         // Found: the result dialog shows the values
    {"IDS_NO_VALUES_OF_CORRECT_FORMAT", 389},   // NoValues
    {"IDS_NO_VALUES_WITHIN_RANGE", 399},        // NothingInRange
    {"IDS_NOT_ENOUGH_MEMORY", 3002},            // OutOfMemory
}};

template <class Table, class Code>
SArchiveTextKey Lookup(const Table& table, Code code) {
    const auto index = static_cast<std::size_t>(code);
    return index < table.size() ? table[index] : SArchiveTextKey{};
}

}  // namespace

SArchiveTextKey TextKeyOf(SignatureCheckResult result) { return Lookup(kSignatureCheck, result); }
SArchiveTextKey TextKeyOf(SignatureRemovalResult result) { return Lookup(kSignatureRemoval, result); }
SArchiveTextKey TextKeyOf(MergeResult result) { return Lookup(kMerge, result); }
SArchiveTextKey TextKeyOf(MergeInputResult result) { return Lookup(kMergeInput, result); }
SArchiveTextKey TextKeyOf(ValueSelectionOutcome outcome) { return Lookup(kValueSelection, outcome); }

}  // namespace trv
