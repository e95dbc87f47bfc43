#pragma once
// CMergeFilesOperation: merges archive files into one output file, signature blocks removed.
// The output is replaced only when the merge is complete; it may be one of the inputs.

#include <string>
#include <vector>

#include "archive/archive_merge.h"
#include "operations/archive_operation.h"

namespace trv {

struct SMergeFilesInput {
    std::vector<std::string> inputs;
    std::string output;
};

class CMergeFilesOperation : public CArchiveOperation {
public:
    explicit CMergeFilesOperation(SMergeFilesInput input) : input_(std::move(input)) {}

    // False when stopped; the output is then unchanged (or still absent).
    bool Run(CEvent* stopEvent) override;

    // Filled by Run: the result of the merge and of each input.
    const SMergeReport& Report() const { return report_; }

private:
    SMergeFilesInput input_;
    SMergeReport report_;
};

}  // namespace trv
