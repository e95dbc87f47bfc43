#pragma once
// CRemoveSignOperation: writes copies of archive files without their signature blocks into an
// output folder, each target replaced only when its copy is complete.
//
// A target that exists already is asked about (see SetQuestions) without the Append answers: it
// is replaced whole or left. Without questions an existing target is skipped.

#include <string>
#include <vector>

#include "archive/signature_removal.h"
#include "operations/archive_operation.h"

namespace trv {

struct SRemoveSignInput {
    std::vector<std::string> sources;
    std::string outputFolder;
};

class CRemoveSignOperation : public CArchiveOperation {
public:
    explicit CRemoveSignOperation(SRemoveSignInput input) : input_(std::move(input)) {}

    // False when stopped; the report then ends at the file the stop came at.
    bool Run(CEvent* stopEvent) override;

    // Filled by Run: one entry per file handled, and how the run ended.
    const SSignatureRemovalReport& Report() const { return report_; }

private:
    SRemoveSignInput input_;
    SSignatureRemovalReport report_;
};

}  // namespace trv
