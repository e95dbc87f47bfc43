// The signature check and the search for the changed line, on arbitrary archive files.
//
// Input: byte 0, bit 0 set: the rest is content that gets a correct signature block appended
// (made with the sample key from the content's signed part); clear: the rest is the file as it
// is.
//
// Properties: the check and the search give the same verdict on every file; a file whose last
// block was made for its content matches (a file that is nothing but a block signs nothing and
// counts as unsigned).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "archive/signature_check.h"
#include "archive/signature_location.h"
#include "archive/signed_content.h"
#include "fuzz/fuzz_support.h"

namespace trv::fuzz {
namespace {

// The key of the sample archives.
constexpr SignatureKey kKey{0x3F, 0x9A, 0x1C, 0x0E, 0x7B, 0x2D, 0x4F, 0x6A,
                            0x8C, 0x1E, 0x3B, 0x5D, 0x7F, 0x9A, 0x2C, 0x4E};

// The content followed by the block that signs it, or none when the block would not end the file
// as a block of its own (the content ends inside a left-out run that would swallow it).
std::optional<std::string> Signed(std::string_view content) {
    std::string file(content);
    file += ";#" + std::string(32, '0') + "#\r\n";
    CSha256 hash;
    CSignedContentFilter filter;
    std::string lastRun;
    const auto onContent = [&](std::string_view bytes) { hash.Update(bytes); };
    const auto onRun = [&](std::string_view run) { lastRun = run; };
    filter.Feed(file, onContent, onRun);
    filter.Finish(onContent, onRun);
    if (lastRun != std::string_view(file).substr(file.size() - kSignatureBlockSize)) return std::nullopt;
    const auto digest = hash.Digest();
    CAes128Encryptor cipher(kKey);
    const auto signature = digest ? ExpectedSignature(cipher, *digest) : std::nullopt;
    FUZZ_CHECK(signature.has_value());
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < signature->size(); ++i) {
        file[file.size() - 35 + 2 * i] = kDigits[(*signature)[i] >> 4];
        file[file.size() - 35 + 2 * i + 1] = kDigits[(*signature)[i] & 0x0F];
    }
    return file;
}

}  // namespace
}  // namespace trv::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trv;
    using namespace trv::fuzz;
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::optional<std::string> file(rest);
    const bool signedHere = (data[0] & 1) != 0 && !rest.empty();
    if (signedHere) file = Signed(rest);
    if (!file) return 0;
    const std::string path = WriteScratchFile(
        "archive.csv", reinterpret_cast<const std::uint8_t*>(file->data()), file->size());
    const auto check = CheckFileSignature(path, kKey);
    const auto location = LocateSignatureMismatch(path, kKey);
    FUZZ_CHECK(check && location);
    FUZZ_CHECK(*check == location->result);
    if (signedHere) FUZZ_CHECK(*check == SignatureCheckResult::Matched);
    return 0;
}
