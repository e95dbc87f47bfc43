#pragma once
// An archive signature check written for these tests from the archive rules alone, to judge the
// files the simulator signs: the last line's block must be the AES-128 encryption of the first 16
// bytes of the SHA-256 digest of the file without its 37-byte ";#" runs.

#include <array>
#include <cstdint>
#include <string>

namespace trv::test {

enum class Verdict { kNoSignature, kNotMatched, kMatched, kFileError };

Verdict VerifyArchiveFile(const std::string& path, const std::array<std::uint8_t, 16>& key);

std::string ReadFileBytes(const std::string& path);

}  // namespace trv::test
