/*
 * Copies archive lines with their signature blocks stripped into a buffered replacing file. The
 * source is read in pieces and each piece goes through the line splitter into the sink. The sink
 * runs a StripSignature normalizer into the output's pending string and adds CR LF when the
 * normalizer's EndLine returns true. The pending bytes are written once they reach a full piece;
 * Commit writes the rest before renaming.
 */
#include "archive/stripped_copy.h"

#include "archive/archive_line.h"
#include "archive/archive_line_splitter.h"

namespace trv {
namespace {

// Sink of the line splitter: the stripped lines go to the output's pending bytes.
class CStrippedLineSink {
public:
    explicit CStrippedLineSink(std::string& out) : out_(out) {}
    void Piece(std::string_view bytes) { normalizer_.Feed(bytes, out_); }
    void EndLine() {
        if (normalizer_.EndLine(out_)) out_.append("\r\n");
    }

private:
    std::string& out_;
    CArchiveLineNormalizer normalizer_{ArchiveLineMode::StripSignature};
};

}  // namespace

CArchiveOutputFile::CArchiveOutputFile() { pending_.reserve(kArchivePieceSize + 2 * kArchivePieceSize / 8); }

bool CArchiveOutputFile::Flush(bool force) {
    // An unforced flush writes nothing below a full piece and reports success, so small pieces
    // gather in pending.
    if (!force && pending_.size() < kArchivePieceSize) return true;
    const bool ok = file_.Write(pending_);
    pending_.clear();
    return ok;
}

bool CArchiveOutputFile::Commit() { return Flush(true) && file_.Commit(); }

FilePassEnd CopyWithoutSignatures(CArchiveInputFile& source, CArchiveOutputFile& output,
                                  const SArchiveTaskHooks& hooks, const SArchiveProgress& progress) {
    CArchiveLineSplitter splitter;
    CStrippedLineSink sink(output.Pending());
    const auto buffer = std::make_unique<char[]>(kArchivePieceSize);
    const FilePassEnd end = ReadFileInPieces(
        source, std::span<char>(buffer.get(), kArchivePieceSize), hooks, progress,
        [&](std::string_view piece) {
            splitter.Feed(piece, sink);
            return output.Flush();
        });
    if (end != FilePassEnd::Complete) return end;
    splitter.Finish(sink);
    // This flush is not forced, so a tail shorter than a piece stays pending until Commit writes
    // it.
    return output.Flush() ? FilePassEnd::Complete : FilePassEnd::WriteError;
}

}  // namespace trv
