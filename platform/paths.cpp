/*
 * Local path helpers: finding the executable and the per-user settings folder from the
 * environment, creating and deleting folder trees through std::filesystem with error codes instead
 * of exceptions, and splitting path text into folder, name and extension. The text helpers only
 * look at the string and never touch the disk. The name and extension helpers share NameStart and
 * ExtensionDot, so both "\" and "/" end a folder for them, while GetFolderOfPath looks only for
 * "/".
 */
#include "platform/paths.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace trv {
namespace fs = std::filesystem;

std::string GetExeFolder() {
    std::error_code ec;
    // /proc/self/exe is the Linux link to the running binary; on any error the result is empty.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return exe.parent_path().string();
}

std::string GetAppDataPath(bool withFileName) {
    std::string base;
    // An XDG_CONFIG_HOME that is unset, empty or relative is ignored, and HOME is tried instead.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::string(home) + "/.config";
    } else {
        return {};
    }
    if (base.back() != '/') base += '/';
    base += "Norvix/TRV340 Configurator";
    if (withFileName) base += "/settings.cfg";
    return base;
}

bool CreateFolderPath(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    fs::create_directories(path, ec);
    return fs::is_directory(path, ec);
}

bool DeleteFolderTree(const std::string& path) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    // The not-found test comes before the ec test because a missing path can also set ec; missing
    // counts as deleted.
    if (status.type() == fs::file_type::not_found) return true;
    if (ec) return false;
    bool emptied = true;
    if (status.type() == fs::file_type::directory) {
        fs::directory_iterator children(path, ec);
        emptied = !ec;
        for (; !ec && children != fs::directory_iterator(); children.increment(ec))
            emptied = DeleteFolderTree(children->path().string()) && emptied;
        emptied = emptied && !ec;
    }
    // remove fails on a folder that still has children, so a partly emptied folder stays and false
    // comes back.
    return fs::remove(path, ec) && emptied;
}

namespace {

// Position of the name part: after the last "\" or "/".
std::size_t NameStart(std::string_view path) {
    const std::size_t sep = path.find_last_of("\\/");
    return sep == std::string_view::npos ? 0 : sep + 1;
}

// Position of the extension's dot inside the name, or npos.
std::size_t ExtensionDot(std::string_view path) {
    const std::size_t start = NameStart(path);
    const std::size_t dot = path.find_last_of('.');
    // Example: ".cfg" or "a.b/c" has no extension, because the dot is not after the name's first
    // position.
    if (dot == std::string_view::npos || dot <= start) return std::string_view::npos;
    return dot;
}

}  // namespace

std::string GetFolderOfPath(std::string_view path) {
    const std::size_t sep = path.find_last_of('/');
    if (sep == std::string_view::npos) return {};
    // Example: "/name" gives "/", while "/" alone gives "".
    if (sep == 0) return path.size() > 1 ? "/" : "";
    return std::string(path.substr(0, sep));
}

std::string GetFileNameOfPath(std::string_view path) {
    return std::string(path.substr(NameStart(path)));
}

std::string RemoveExtension(std::string_view path) {
    const std::size_t dot = ExtensionDot(path);
    return std::string(dot == std::string_view::npos ? path : path.substr(0, dot));
}

std::string GetExtension(std::string_view path) {
    const std::size_t dot = ExtensionDot(path);
    return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot + 1));
}

}  // namespace trv
