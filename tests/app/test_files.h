#pragma once
// Files and folders as the end-to-end tests make and compare them.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace trv::test {

std::string RandomBytes(std::size_t n, unsigned seed);
std::string ReadAll(const std::filesystem::path& path);
// Writes the file, making its folders first.
void WriteFile(const std::filesystem::path& path, const std::string& content);

// Every folder and file of expected is in actual with the same bytes.
::testing::AssertionResult SameTree(const std::filesystem::path& expected,
                                    const std::filesystem::path& actual);
// Every local file is its card file or a beginning of it: what a run that stopped may leave.
::testing::AssertionResult LocalIsPrefixOfCard(const std::filesystem::path& local,
                                               const std::filesystem::path& card);

}  // namespace trv::test
