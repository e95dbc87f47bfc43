#pragma once
// Memory cards for the benchmarks: host folders of files with random content, as the simulated
// device serves them, and the check that a synchronization copied them whole.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace trv::bench {

struct SCardFile {
    std::string path;  // relative to the card folder, with "/"
    std::uint64_t size;
};

// Writes the files (creating their folders); the total of their sizes.
std::uint64_t WriteCard(const std::filesystem::path& card, const std::vector<SCardFile>& files);

// True when every card file is in the local folder with the same content.
bool LocalHoldsCard(const std::filesystem::path& local, const std::filesystem::path& card);

}  // namespace trv::bench
