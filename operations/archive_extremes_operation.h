#pragma once
// CCalc3ExtremusOperation: the three largest and three smallest values of each picked channel
// over all data lines of the input files.

#include <optional>
#include <string>
#include <vector>

#include "archive/three_extremes.h"
#include "operations/archive_operation.h"

namespace trv {

struct SCalc3ExtremusInput {
    std::vector<std::string> files;
    PickedChannels picked;
};

class CCalc3ExtremusOperation : public CArchiveOperation {
public:
    explicit CCalc3ExtremusOperation(SCalc3ExtremusInput input) : input_(std::move(input)) {}

    // False when stopped; the result is then absent.
    bool Run(CEvent* stopEvent) override;

    // Set when Run completed; its outcome tells whether there is anything to show.
    const std::optional<SExtremesResult>& Result() const { return result_; }

private:
    SCalc3ExtremusInput input_;
    std::optional<SExtremesResult> result_;
};

}  // namespace trv
