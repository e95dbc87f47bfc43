/*
 * Builds and checks memory-card paths: names are checked one component at a time by
 * IsSafeCardName, joined with the card separator, and mapped onto a local folder only when every
 * non-empty component passes.
 */
#include "protocol/card_path.h"

namespace trv {

bool IsSafeCardName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The explicit length 3 keeps the NUL in the set; a plain literal would stop at it.
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::string JoinCardPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (path.empty() || path.back() != kCardSeparator) path += kCardSeparator;
    path += name;
    return path;
}

std::string CardListingMask(std::string_view folder) { return JoinCardPath(folder, "*.*"); }

std::string CardDeletePath(std::string_view path) {
    // Only one separator goes: "\A\" becomes "\A", and the root "\" becomes empty.
    if (!path.empty() && path.back() == kCardSeparator) path.remove_suffix(1);
    return std::string(path);
}

std::optional<std::filesystem::path> LocalPathOfCardPath(const std::filesystem::path& folder,
                                                         std::string_view cardPath) {
    std::filesystem::path local = folder;
    while (!cardPath.empty()) {
        const std::size_t end = cardPath.find(kCardSeparator);
        const std::string_view component = cardPath.substr(0, end);
        cardPath = end == std::string_view::npos ? std::string_view() : cardPath.substr(end + 1);
        if (component.empty()) continue;
        if (!IsSafeCardName(component)) return std::nullopt;
        local /= std::string(component);
    }
    return local;
}

}  // namespace trv
