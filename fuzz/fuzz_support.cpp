/*
 * Gives the fuzz targets a report that aborts the run and a scratch folder of their own. A
 * function-local static CScratch makes the folder on the first ScratchFolder call, and its
 * destructor deletes it with its contents when statics are destroyed at normal exit.
 * WriteScratchFile puts each file under that folder.
 */
#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace trv::fuzz {
namespace {

namespace fs = std::filesystem;

class CScratch {
public:
    CScratch() {
        std::error_code error;
        // mkdtemp replaces the trailing X's inside the string's own buffer, so on success pattern
        // holds the created folder's name; a failing temp_directory_path also ends in Fail.
        std::string pattern = (fs::temp_directory_path(error) / "trv340-fuzz-XXXXXX").string();
        if (error || mkdtemp(pattern.data()) == nullptr) Fail(__FILE__, __LINE__, "mkdtemp");
        path_ = pattern;
    }
    ~CScratch() {
        std::error_code error;
        // The error_code overload keeps the destructor from throwing; a folder that cannot be
        // removed is left behind without notice.
        fs::remove_all(path_, error);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace

void Fail(const char* file, int line, const char* condition) {
    std::fprintf(stderr, "%s:%d: property broken: %s\n", file, line, condition);
    std::abort();
}

const std::string& ScratchFolder() {
    static const CScratch scratch;
    return scratch.Path();
}

std::string WriteScratchFile(std::string_view name, const std::uint8_t* data, std::size_t size) {
    const std::string path = (fs::path(ScratchFolder()) / name).string();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    // Checking after close also catches a failed open or flush, not only a short write.
    if (!out) Fail(__FILE__, __LINE__, "scratch file written");
    return path;
}

}  // namespace trv::fuzz
