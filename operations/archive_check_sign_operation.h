#pragma once
// CCheckDigitalSignOperation: checks the line signatures of archive files against a key.
//
// One entry per file, in input order; the files are read on every processor core. With
// locateMismatch set, each file is read by the locating pass instead, which gives the same verdict
// and, for a file that does not match, the first line whose block no longer fits the content
// before it (one pass per file either way).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/signature_check.h"
#include "archive/signature_key.h"
#include "operations/archive_operation.h"

namespace trv {

struct SCheckDigitalSignInput {
    std::vector<std::string> files;
    SignatureKey key{};
    bool locateMismatch = false;
};

struct SCheckDigitalSignEntry {
    std::string path;
    SignatureCheckResult result = SignatureCheckResult::NoSignature;
    // With locateMismatch: the 1-based line of the first block that does not fit; 0 otherwise,
    // and for a file whose blocks all fit.
    std::uint64_t firstMismatchLine = 0;
};

class CCheckDigitalSignOperation : public CArchiveOperation {
public:
    explicit CCheckDigitalSignOperation(SCheckDigitalSignInput input) : input_(std::move(input)) {}

    // False when stopped; the results are then absent.
    bool Run(CEvent* stopEvent) override;

    // Set when Run completed.
    const std::optional<std::vector<SCheckDigitalSignEntry>>& Results() const { return results_; }

private:
    std::optional<std::vector<SCheckDigitalSignEntry>> CheckOnly();
    std::optional<std::vector<SCheckDigitalSignEntry>> CheckAndLocate();

    SCheckDigitalSignInput input_;
    std::optional<std::vector<SCheckDigitalSignEntry>> results_;
};

}  // namespace trv
