// Throughput and memory of the archive tools on generated archive files.
//
//   bench_archive [--mb N] [--extremes-mb N] [--folder DIR]
//       generates a signed file of N MB (default 64) and daily files of N MB in all (default 256)
//       in a scratch folder, and prints the throughput of check, location, removal and merge and
//       the peak memory of the extremes and the range selection (each measured in a child process).
//   bench_archive generate FILE MB    writes one signed archive file of about MB megabytes
//   bench_archive check FILE          prints the signature check result of FILE
//   bench_archive strip FILE OUT      writes FILE without its signature blocks to OUT
//   bench_archive key                 prints the key the files are signed with, as the key field shows it
//   bench_archive peak check FILE     prints the peak memory of a child process checking FILE
//   bench_archive peak merge FILE OUT prints the peak memory of a child process merging FILE into OUT
//   bench_archive check-files N MB [TRV340]
//                                     generates N signed files of MB megabytes and times their check
//                                     on one core and on every core (CheckFileSignatures), and, with
//                                     the program given, its check-sign action over the same files
//                                     (plain and --locate) against one core's check and location
//
// The files are signed with a fixed key, as the logger signs them: each data line's block signs
// the file before it.

#include <openssl/evp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <string>
#include <vector>

#include "archive/archive_merge.h"
#include "archive/range_selection.h"
#include "archive/signature_check.h"
#include "archive/signature_key.h"
#include "archive/signature_location.h"
#include "archive/signature_removal.h"
#include "archive/three_extremes.h"

namespace {

namespace fs = std::filesystem;
using trv::SignatureKey;

const SignatureKey kKey{0x3F, 0x9A, 0x1C, 0x0E, 0x7B, 0x2D, 0x4F, 0x6A,
                        0x8C, 0x1E, 0x3B, 0x5D, 0x7F, 0x9A, 0x2C, 0x4E};
constexpr std::uint64_t kMiB = 1024 * 1024;

// Writes archive lines and signs them as the logger does, keeping a running hash of the content.
class CSignedWriter {
public:
    explicit CSignedWriter(const std::string& path) : out_(path, std::ios::binary | std::ios::trunc) {
        ctx_ = EVP_MD_CTX_new();
        EVP_DigestInit_ex(ctx_, EVP_sha256(), nullptr);
        cipher_ = EVP_CIPHER_CTX_new();
        EVP_EncryptInit_ex(cipher_, EVP_aes_128_ecb(), nullptr, kKey.data(), nullptr);
        EVP_CIPHER_CTX_set_padding(cipher_, 0);
    }
    ~CSignedWriter() {
        out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        EVP_MD_CTX_free(ctx_);
        EVP_CIPHER_CTX_free(cipher_);
    }

    void Header(const std::string& line) { Content(line + "\r\n"); }

    void Data(const std::string& line) {
        Content(line);
        EVP_MD_CTX* copy = EVP_MD_CTX_new();
        EVP_MD_CTX_copy_ex(copy, ctx_);
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        EVP_DigestFinal_ex(copy, digest, &size);
        EVP_MD_CTX_free(copy);
        unsigned char block[32];
        int n = 0;
        EVP_EncryptUpdate(cipher_, block, &n, digest, 16);
        static constexpr char kHex[] = "0123456789ABCDEF";
        buffer_ += ";#";
        for (int i = 0; i < 16; ++i) {
            buffer_.push_back(kHex[block[i] >> 4]);
            buffer_.push_back(kHex[block[i] & 15]);
        }
        buffer_ += "#\r\n";
        written_ += 37;
        Flush();
    }

    std::uint64_t Written() const { return written_; }

private:
    void Content(const std::string& bytes) {
        EVP_DigestUpdate(ctx_, bytes.data(), bytes.size());
        buffer_ += bytes;
        written_ += bytes.size();
    }
    void Flush() {
        if (buffer_.size() < kMiB) return;
        out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        buffer_.clear();
    }

    std::ofstream out_;
    std::string buffer_;
    std::uint64_t written_ = 0;
    EVP_MD_CTX* ctx_;
    EVP_CIPHER_CTX* cipher_;
};

// Field texts as a logger writes them: numbers with a decimal comma, empty fields, the no-data
// and time-out texts, error codes and fillers.
std::vector<std::string> FieldPool() {
    std::vector<std::string> pool;
    std::uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int i = 0; i < 1024; ++i) {
        char text[32];
        const std::uint32_t r = next();
        switch (r % 16) {
            case 0: pool.emplace_back(""); break;
            case 1: pool.emplace_back("\xCD\xE5\xF2"); break;
            case 2: pool.emplace_back("\xD2.\xE0\xF3\xF2"); break;
            case 3: pool.emplace_back("E 0x1F"); break;
            default:
                std::snprintf(text, sizeof text, "%s%u,%02u", (r >> 8) % 5 == 0 ? "-" : "", (r >> 10) % 1000,
                              (r >> 20) % 100);
                pool.emplace_back(text);
        }
    }
    return pool;
}

// Writes a signed daily file of about bytes bytes, one line every second from midnight.
void GenerateFile(const std::string& path, std::uint64_t bytes) {
    static const std::vector<std::string> pool = FieldPool();
    CSignedWriter writer(path);
    std::string header = "Time";
    for (int k = 1; k <= 64; ++k) header += ";Ch" + std::to_string(k);
    writer.Header(header);
    std::uint32_t seed = 777;
    for (std::uint32_t second = 0; writer.Written() < bytes; ++second) {
        char time[16];
        std::snprintf(time, sizeof time, "%02u:%02u:%02u", second / 3600 % 24, second / 60 % 60, second % 60);
        std::string line = time;
        for (int k = 0; k < 64; ++k) {
            seed = seed * 1664525u + 1013904223u;
            line += ';';
            line += pool[seed >> 22];
        }
        writer.Data(line);
    }
}

double SecondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Peak resident memory (MiB) of a child process that runs work, and its time.
std::pair<double, double> PeakMemoryOf(const std::function<void()>& work) {
    const pid_t child = fork();
    if (child == 0) {
        work();
        _exit(0);
    }
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    struct rusage usage {};
    wait4(child, &status, 0, &usage);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {static_cast<double>(usage.ru_maxrss) / 1024.0, seconds};
}

void PrintRate(const char* what, std::uint64_t bytes, double seconds) {
    std::printf("%-34s %8.1f MB/s  (%.0f MB in %.2f s)\n", what, static_cast<double>(bytes) / 1e6 / seconds,
                static_cast<double>(bytes) / 1e6, seconds);
}

int RunAll(std::uint64_t mb, std::uint64_t extremesMb, const fs::path& folder) {
    fs::create_directories(folder / "out");
    const std::string file = (folder / "2026-01-01.csv").string();
    std::printf("generating %llu MB signed file...\n", static_cast<unsigned long long>(mb));
    GenerateFile(file, mb * kMiB);
    const std::uint64_t size = fs::file_size(file);

    trv::SignatureCheckResult result{};
    PrintRate("check (CheckFileSignature)", size, SecondsOf([&] { result = *trv::CheckFileSignature(file, kKey); }));
    if (result != trv::SignatureCheckResult::Matched) std::printf("  unexpected result %d\n", static_cast<int>(result));
    PrintRate("locate (LocateSignatureMismatch)", size,
              SecondsOf([&] { (void)trv::LocateSignatureMismatch(file, kKey); }));
    PrintRate("removal (RemoveSignatures)", size, SecondsOf([&] {
                  (void)trv::RemoveSignatures({file}, (folder / "out").string(),
                                              [](const std::string&) { return trv::ExistingTargetChoice::Overwrite; });
              }));
    PrintRate("merge of 2 copies (MergeArchiveFiles)", 2 * size,
              SecondsOf([&] { (void)trv::MergeArchiveFiles({file, file}, (folder / "merged.csv").string()); }));

    const auto idle = PeakMemoryOf([] {});
    std::printf("peak memory of a child doing nothing: %.1f MiB\n", idle.first);
    const auto check = PeakMemoryOf([&] { (void)trv::CheckFileSignature(file, kKey); });
    std::printf("peak memory, check of %llu MB: %.1f MiB\n", static_cast<unsigned long long>(mb), check.first);
    const auto merge = PeakMemoryOf([&] { (void)trv::MergeArchiveFiles({file, file}, (folder / "merged.csv").string()); });
    std::printf("peak memory, merge of 2 x %llu MB: %.1f MiB\n", static_cast<unsigned long long>(mb), merge.first);
    fs::remove(file);
    fs::remove_all(folder / "out");
    fs::remove(folder / "merged.csv");

    std::printf("generating %llu MB of daily files...\n", static_cast<unsigned long long>(extremesMb));
    std::vector<std::string> days;
    const std::uint64_t perDay = 32 * kMiB;
    std::uint64_t total = 0;
    for (int day = 1; total < extremesMb * kMiB; ++day) {
        char name[32];
        std::snprintf(name, sizeof name, "2026-%02d-%02d.csv", 1 + (day - 1) / 28, 1 + (day - 1) % 28);
        days.push_back((folder / name).string());
        GenerateFile(days.back(), std::min(perDay, extremesMb * kMiB - total));
        total += fs::file_size(days.back());
    }
    const auto all = trv::PickedChannels().set();
    const auto extremes = PeakMemoryOf([&] { (void)trv::CalcThreeExtremes(days, all); });
    std::printf("extremes, 64 channels, %.0f MB in %zu files: peak %.1f MiB, %.1f MB/s\n",
                static_cast<double>(total) / 1e6, days.size(), extremes.first,
                static_cast<double>(total) / 1e6 / extremes.second);
    const auto four = trv::PickedChannels().set(0).set(1).set(2).set(3);
    const trv::RangeLimits limits{500, 100, 900, 600};
    const auto ranges = PeakMemoryOf([&] { (void)trv::SelectByRange(days, four, limits); });
    std::printf("range selection, 4 channels, same files: peak %.1f MiB, %.1f MB/s\n", ranges.first,
                static_cast<double>(total) / 1e6 / ranges.second);
    for (const std::string& day : days) fs::remove(day);
    return 0;
}

// The seconds the program takes from its start to its exit to check the files (with --locate when
// asked); negative when it failed.
double ProgramCheckSeconds(const std::string& program, const std::vector<std::string>& files, bool locate) {
    std::string command = "'" + program + "' -a check-sign" + (locate ? " --locate" : "") + " --key " +
                          trv::SignatureKeyToText(kKey);
    for (const std::string& file : files) command += " '" + file + "'";
    command += " > /dev/null";
    int status = 0;
    const double seconds = SecondsOf([&] { status = std::system(command.c_str()); });
    return status == 0 ? seconds : -1;
}

// The check of many files on one core against every core, and the program's check-sign over the
// same files from start to exit, plain and locating; the last line sums it up for bench/run.sh.
int CheckFiles(std::size_t count, std::uint64_t mb, const fs::path& folder, const std::string& program) {
    fs::create_directories(folder);
    std::vector<std::string> files;
    std::uint64_t bytes = 0;
    for (std::size_t k = 0; k < count; ++k) {
        files.push_back((folder / ("2026-01-0" + std::to_string(k + 1) + ".csv")).string());
        GenerateFile(files.back(), mb * kMiB);
        bytes += fs::file_size(files.back());
    }
    (void)trv::CheckFileSignatures(files, kKey);  // warms the page cache for every contender alike
    std::optional<std::vector<trv::SSignatureCheckEntry>> results;
    const double one = SecondsOf([&] { results = trv::CheckFileSignatures(files, kKey, {}, 1); });
    PrintRate("check, one core", bytes, one);
    const double every = SecondsOf([&] { results = trv::CheckFileSignatures(files, kKey); });
    PrintRate("check, every core", bytes, every);
    std::printf("every core (%u) takes %.2f x the time of one\n", std::thread::hardware_concurrency(), every / one);
    for (const auto& entry : *results)
        if (entry.result != trv::SignatureCheckResult::Matched) std::printf("  unexpected result for %s\n", entry.path.c_str());
    const double locateOne = SecondsOf([&] {
        for (const std::string& file : files) (void)trv::LocateSignatureMismatch(file, kKey);
    });
    PrintRate("locate, one core", bytes, locateOne);
    if (program.empty()) return 0;
    const double check = ProgramCheckSeconds(program, files, false);
    const double locate = ProgramCheckSeconds(program, files, true);
    if (check < 0 || locate < 0) {
        std::printf("trv340 check-sign failed\n");
        return 1;
    }
    PrintRate("trv340 check-sign", bytes, check);
    PrintRate("trv340 check-sign --locate", bytes, locate);
    std::printf("check_files files=%zu mb=%llu cores=%u check_share=%.2f locate_share=%.2f\n", count,
                static_cast<unsigned long long>(mb), std::thread::hardware_concurrency(), check / one,
                locate / locateOne);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "generate") {
        GenerateFile(args[1], std::stoull(args[2]) * kMiB);
        return 0;
    }
    if (args.size() == 2 && args[0] == "check") {
        const auto result = trv::CheckFileSignature(args[1], kKey);
        std::printf("%d\n", result ? static_cast<int>(*result) : -1);
        return result == trv::SignatureCheckResult::Matched ? 0 : 1;
    }
    if (args.size() == 1 && args[0] == "key") {
        std::printf("%s\n", trv::SignatureKeyToText(kKey).c_str());
        return 0;
    }
    if (args.size() == 3 && args[0] == "peak" && args[1] == "check") {
        std::printf("peak memory, check: %.1f MiB\n",
                    PeakMemoryOf([&] { (void)trv::CheckFileSignature(args[2], kKey); }).first);
        return 0;
    }
    if (args.size() == 4 && args[0] == "peak" && args[1] == "merge") {
        std::printf("peak memory, merge: %.1f MiB\n",
                    PeakMemoryOf([&] { (void)trv::MergeArchiveFiles({args[2]}, args[3]); }).first);
        return 0;
    }
    if ((args.size() == 3 || args.size() == 4) && args[0] == "check-files") {
        const fs::path folder = fs::temp_directory_path() / ("trv-bench-" + std::to_string(getpid()));
        const int status = CheckFiles(std::stoull(args[1]), std::stoull(args[2]), folder, args.size() == 4 ? args[3] : "");
        std::error_code ec;
        fs::remove_all(folder, ec);
        return status;
    }
    if (args.size() == 3 && args[0] == "strip") {
        return trv::MergeArchiveFiles({args[1]}, args[2]).result == trv::MergeResult::Merged ? 0 : 1;
    }
    std::uint64_t mb = 64, extremesMb = 256;
    fs::path folder = fs::temp_directory_path() / ("trv-bench-" + std::to_string(getpid()));
    for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == "--mb") {
            mb = std::stoull(args[i + 1]);
        } else if (args[i] == "--extremes-mb") {
            extremesMb = std::stoull(args[i + 1]);
        } else if (args[i] == "--folder") {
            folder = args[i + 1];
        } else {
            std::fprintf(stderr, "usage: see the comment at the top of archive_bench.cpp\n");
            return 1;
        }
    }
    const int status = RunAll(mb, extremesMb, folder);
    std::error_code ec;
    fs::remove_all(folder, ec);
    return status;
}
