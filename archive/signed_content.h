#pragma once
// What a line signature covers, and the form of a signature block.
//
// The signed content of a file is all its bytes from the start, except that every run of 37
// bytes beginning with ";#" is left out: the block of each signed line together with that line's
// CR LF. Runs are found left to right; bytes inside a run are never the start of another. A run
// cut short by the end of the file is left out as well.

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

#include "archive/signature_crypto.h"

namespace trv {

// ";#", 32 digits, "#", CR, LF.
inline constexpr std::size_t kSignatureBlockSize = 37;

// True for the exact form of a block: ";#", 32 characters 0-9 or A-F (capitals), "#", CR, LF.
bool IsWellFormedSignatureBlock(std::string_view block);

// The 16 bytes a well-formed block carries.
AesBlock SignatureBlockBytes(std::string_view block);

// The value a block must carry to sign content whose SHA-256 is digest: the first 16 bytes of the
// digest encrypted under the key. None when the cipher cannot be computed.
std::optional<AesBlock> ExpectedSignature(CAes128Encryptor& cipher, const Sha256Digest& digest);

// Splits a stream of file pieces of any size into signed content and left-out runs, in one pass:
// a ";#" that straddles two pieces is found as if the file had been read whole.
//
// content(std::string_view) receives the signed content in order (never empty pieces);
// run(std::string_view) receives each left-out run whole, when its last byte has arrived (at the
// end of the file, a cut-short run as it is). Between the two calls nothing of the run has been
// handed to content, so a hash of the content taken in run() is the hash of everything before it.
class CSignedContentFilter {
public:
    template <class Content, class Run>
    void Feed(std::string_view piece, Content&& content, Run&& run) {
        if (piece.empty()) return;
        if (pendingSemicolon_) {
            pendingSemicolon_ = false;
            if (piece.front() == '#') {
                StartRun();
            } else {
                content(std::string_view(";"));
            }
        }
        std::size_t start = 0;  // first byte of content not yet handed over
        std::size_t i = 0;
        while (i < piece.size()) {
            if (runFilled_ > 0) {
                const std::size_t take = std::min(kSignatureBlockSize - runFilled_, piece.size() - i);
                std::memcpy(run_.data() + runFilled_, piece.data() + i, take);
                runFilled_ += take;
                i += take;
                start = i;
                if (runFilled_ < kSignatureBlockSize) return;
                runFilled_ = 0;
                run(std::string_view(run_.data(), kSignatureBlockSize));
                continue;
            }
            const void* hit = std::memchr(piece.data() + i, ';', piece.size() - i);
            if (hit == nullptr) break;
            const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - piece.data());
            if (at + 1 == piece.size()) {
                // The ";" ends the piece: whether it opens a run shows in the next one.
                if (at > start) content(piece.substr(start, at - start));
                pendingSemicolon_ = true;
                return;
            }
            if (piece[at + 1] != '#') {
                i = at + 1;
                continue;
            }
            if (at > start) content(piece.substr(start, at - start));
            StartRun();
            i = at + 1;
        }
        if (piece.size() > start) content(piece.substr(start));
    }

    // The end of the file.
    template <class Content, class Run>
    void Finish(Content&& content, Run&& run) {
        if (pendingSemicolon_) content(std::string_view(";"));
        if (runFilled_ > 0) run(std::string_view(run_.data(), runFilled_));
        pendingSemicolon_ = false;
        runFilled_ = 0;
    }

private:
    void StartRun() {
        run_[0] = ';';
        runFilled_ = 1;
    }

    std::array<char, kSignatureBlockSize> run_{};
    std::size_t runFilled_ = 0;  // bytes of the current run collected; 0 outside a run
    bool pendingSemicolon_ = false;
};

}  // namespace trv
