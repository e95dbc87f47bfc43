/*
 * Writes benchmark card folders and checks copies of them. WriteCard fills each listed file with
 * bytes from one mt19937_64 seeded with 340, so the same list gives the same content each run.
 * LocalHoldsCard walks the card folder recursively and compares each regular file with the file at
 * the same relative path under local.
 */
#include "bench/bench_card.h"

#include <fstream>
#include <iterator>
#include <random>

namespace trv::bench {
namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

std::uint64_t WriteCard(const fs::path& card, const std::vector<SCardFile>& files) {
    std::mt19937_64 random(340);
    std::uint64_t total = 0;
    std::string bytes;
    for (const SCardFile& f : files) {
        bytes.resize(f.size);
        // Each byte keeps the low eight bits of one draw. The generator runs on across files, so
        // their contents differ.
        for (char& c : bytes) c = static_cast<char>(random());
        const fs::path path = card / f.path;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        total += f.size;
    }
    return total;
}

bool LocalHoldsCard(const fs::path& local, const fs::path& card) {
    for (const auto& entry : fs::recursive_directory_iterator(card)) {
        if (!entry.is_regular_file()) continue;
        const fs::path copy = local / fs::relative(entry.path(), card);
        // Both files are read whole into memory. Extra files under local do not affect the result.
        if (!fs::is_regular_file(copy) || ReadAll(copy) != ReadAll(entry.path())) return false;
    }
    return true;
}

}  // namespace trv::bench
