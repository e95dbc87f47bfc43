/*
 * Tests TextKeyOf, which maps each result code of the archive operations to an SArchiveTextKey: a
 * text key with its numeric id, or a row with nothing to show.
 */
#include "archive/archive_text_keys.h"

#include <gtest/gtest.h>

namespace trv {
namespace {

// Every code up to the last of its kind has its row: a key with a number, or nothing to show.
template <class Code>
void ExpectRows(Code last) {
    // Walks every value from 0 to last, so the codes are taken to run without gaps from zero. A
    // shown row needs a key starting with "IDS_" and a non-zero id; an unshown row needs id 0.
    for (int i = 0; i <= static_cast<int>(last); ++i) {
        const SArchiveTextKey text = TextKeyOf(static_cast<Code>(i));
        if (text.Shown()) {
            EXPECT_EQ(text.key.substr(0, 4), "IDS_") << i;
            EXPECT_NE(text.id, 0) << text.key;
        } else {
            EXPECT_EQ(text.id, 0) << i;
        }
    }
}

TEST(ArchiveTextKeysTest, EveryCodeHasItsRow) {
    // Each call passes the last enumerator of its type, so every code of that type is checked.
    ExpectRows(SignatureCheckResult::OperationError);
    ExpectRows(SignatureRemovalResult::WriteError);
    ExpectRows(MergeResult::InputReadError);
    ExpectRows(MergeInputResult::NotReached);
    ExpectRows(ValueSelectionOutcome::OutOfMemory);
}

// Pins a few rows to their exact key and id. A written removal has no text to show.
TEST(ArchiveTextKeysTest, SignatureResultsHaveTheirOwnTexts) {
    EXPECT_EQ(TextKeyOf(SignatureCheckResult::Matched).key, "IDS_DIGITAL_SIGNATURE_CHECK_MATCHED");
    EXPECT_EQ(TextKeyOf(SignatureCheckResult::Matched).id, 296);
    EXPECT_EQ(TextKeyOf(SignatureCheckResult::NoSignature).id, 294);
    EXPECT_EQ(TextKeyOf(ValueSelectionOutcome::NothingInRange).key, "IDS_NO_VALUES_WITHIN_RANGE");
    EXPECT_FALSE(TextKeyOf(SignatureRemovalResult::Written).Shown());
    EXPECT_TRUE(kSignatureMismatchLineText.Shown());
}

}  // namespace
}  // namespace trv
