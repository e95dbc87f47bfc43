#pragma once
// Helpers of the archive tests: a scratch folder, whole-file reads and writes, and a signer that
// writes files as the logger does. The signer works on whole buffers with one-shot library calls,
// independently of the streaming code it checks.

#include <openssl/evp.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "archive/signature_key.h"

namespace trv::test {

namespace fs = std::filesystem;

// Archive files written by a real logger, with their key (see samples/README.md).
inline std::string SamplesFolder() { return std::string(TRV340_SOURCE_DIR) + "/tests/archive/samples"; }

inline std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteWhole(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A folder of its own for each test, removed afterwards.
class CScratchFolder {
public:
    CScratchFolder() {
        static std::atomic<int> counter{0};
        path_ = fs::temp_directory_path() /
                ("trv-archive-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(path_);
    }
    ~CScratchFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string Path(const std::string& name) const { return (path_ / name).string(); }
    std::string Write(const std::string& name, std::string_view bytes) const {
        WriteWhole(Path(name), bytes);
        return Path(name);
    }
    const fs::path& Folder() const { return path_; }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(path_)) names.push_back(e.path().filename().string());
        return names;
    }

private:
    fs::path path_;
};

// The signed content as the logger defines it: every run of 37 bytes that begins with ";#" left
// out, found left to right in the whole buffer.
inline std::string SignedContentOf(std::string_view file) {
    std::string content;
    for (std::size_t i = 0; i < file.size();) {
        if (file[i] == ';' && i + 1 < file.size() && file[i + 1] == '#') {
            i += 37;
            continue;
        }
        content.push_back(file[i++]);
    }
    return content;
}

// The 32 digits of the block that signs content under key.
inline std::string BlockDigitsFor(std::string_view content, const SignatureKey& key) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(content.data(), content.size(), digest, &size, EVP_sha256(), nullptr);
    unsigned char out[32];
    int outSize = 0;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, key.data(), nullptr);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_EncryptUpdate(ctx, out, &outSize, digest, 16);
    EVP_CIPHER_CTX_free(ctx);
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string digits;
    for (int i = 0; i < 16; ++i) {
        digits.push_back(kHex[out[i] >> 4]);
        digits.push_back(kHex[out[i] & 15]);
    }
    return digits;
}

// A file as the logger writes it: header lines (not starting with a digit) end with CR LF, data
// lines with their block and CR LF; each block signs the file before it.
inline std::string SignLines(const std::vector<std::string>& lines, const SignatureKey& key) {
    std::string file;
    for (const std::string& line : lines) {
        const bool data = !line.empty() && line[0] >= '0' && line[0] <= '9';
        file += line;
        if (data) {
            file += ";#" + BlockDigitsFor(SignedContentOf(file), key) + "#\r\n";
        } else {
            file += "\r\n";
        }
    }
    return file;
}

// "hh:mm:ss" and 64 fields from a list (missing ones empty).
inline std::string DataLine(const std::string& time, const std::vector<std::string>& fields) {
    std::string line = time;
    for (std::size_t i = 0; i < 64; ++i) line += ";" + (i < fields.size() ? fields[i] : std::string());
    return line;
}

inline SignatureKey TestKey() {
    return SignatureKey{0x3F, 0x9A, 0x1C, 0x0E, 0x7B, 0x2D, 0x4F, 0x6A,
                        0x8C, 0x1E, 0x3B, 0x5D, 0x7F, 0x9A, 0x2C, 0x4E};
}

}  // namespace trv::test
