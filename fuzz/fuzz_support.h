#pragma once
// What the fuzz targets share: a check that stops the run when a property of the code under test
// is broken (libFuzzer then keeps the input as a crash), and scratch files for the code that
// reads its input from a file or a folder.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace trv::fuzz {

// Prints what was expected and aborts.
[[noreturn]] void Fail(const char* file, int line, const char* condition);

// A folder of this process's own below the temporary folder, made on first use and removed with
// everything in it when the process ends normally.
const std::string& ScratchFolder();

// Writes the bytes to a file of that name in the scratch folder, replacing an older one, and
// returns its path. Aborts when the file cannot be written: the target could not test anything.
std::string WriteScratchFile(std::string_view name, const std::uint8_t* data, std::size_t size);

}  // namespace trv::fuzz

#define FUZZ_CHECK(condition) \
    ((condition) ? static_cast<void>(0) : ::trv::fuzz::Fail(__FILE__, __LINE__, #condition))
