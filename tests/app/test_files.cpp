/*
 * Helpers for the end-to-end tests that make repeatable random content, read and write whole files
 * as raw bytes, and compare folder trees by walking one root and looking up each relative path
 * under the other.
 */
#include "test_files.h"

#include <fstream>
#include <random>
#include <sstream>

namespace trv::test {
namespace fs = std::filesystem;

std::string RandomBytes(std::size_t n, unsigned seed) {
    // The same seed always gives the same bytes, so a failing run can be repeated.
    std::mt19937 random(seed);
    std::string s(n, '\0');
    // Only the low byte of each draw is kept.
    for (char& c : s) c = static_cast<char>(random());
    return s;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

::testing::AssertionResult SameTree(const fs::path& expected, const fs::path& actual) {
    for (const auto& entry : fs::recursive_directory_iterator(expected)) {
        // Only expected is walked, so extra entries in actual never cause a failure.
        const fs::path other = actual / fs::relative(entry.path(), expected);
        if (entry.is_regular_file() && ReadAll(entry.path()) != ReadAll(other))
            return ::testing::AssertionFailure() << other << " differs from " << entry.path();
        if (entry.is_directory() && !fs::is_directory(other))
            return ::testing::AssertionFailure() << other << " is missing";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult LocalIsPrefixOfCard(const fs::path& local, const fs::path& card) {
    for (const auto& entry : fs::recursive_directory_iterator(local)) {
        if (!entry.is_regular_file()) continue;
        const fs::path cardFile = card / fs::relative(entry.path(), local);
        const std::string l = ReadAll(entry.path()), c = ReadAll(cardFile);
        // A missing card file reads as empty, so the exists check is what makes an empty local
        // file fail; "ab" against "abcd" passes, "ax" fails.
        if (!fs::exists(cardFile) || l.size() > c.size() || c.compare(0, l.size(), l) != 0)
            return ::testing::AssertionFailure() << entry.path() << " is not a prefix of " << cardFile;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace trv::test
