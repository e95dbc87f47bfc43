#pragma once
// CSelectByRangeOperation: the moments at which picked channels had values in the warning or
// the failure range, read from the input files.

#include <optional>
#include <string>
#include <vector>

#include "archive/range_selection.h"
#include "operations/archive_operation.h"

namespace trv {

struct SSelectByRangeInput {
    std::vector<std::string> files;
    PickedChannels picked;
    RangeLimits limits;
};

class CSelectByRangeOperation : public CArchiveOperation {
public:
    explicit CSelectByRangeOperation(SSelectByRangeInput input) : input_(std::move(input)) {}

    // False when stopped; the result is then absent.
    bool Run(CEvent* stopEvent) override;

    // Set when Run completed; its outcome tells whether there is anything to show.
    const std::optional<SRangeResult>& Result() const { return result_; }

private:
    SSelectByRangeInput input_;
    std::optional<SRangeResult> result_;
};

}  // namespace trv
