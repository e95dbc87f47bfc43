#pragma once
// Memory-card paths and names. Card paths keep "\" as separator (the root is "\"); names come
// from the device and are untrusted: only a safe name may become part of a local path.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace trv {

inline constexpr char kCardSeparator = '\\';

// True for a name that may become one component of a local path: not empty, not "." or "..",
// and free of "/", "\" and NUL.
bool IsSafeCardName(std::string_view name);

// The folder path joined with a name by one "\" ("\" + "A" is "\A", "\A\" + "B" is "\A\B").
std::string JoinCardPath(std::string_view folder, std::string_view name);

// The listing mask of a folder: its path followed by "\*.*" (the root gives "\*.*").
std::string CardListingMask(std::string_view folder);

// The path as the delete request sends it: one trailing "\" removed.
std::string CardDeletePath(std::string_view path);

// Where a card path lands below a local folder: "\A\B\F.CSV" gives <folder>/A/B/F.CSV. Empty
// components (doubled or trailing separators) are skipped. nullopt when a component is not a
// safe name, so that nothing the device says can point outside the folder.
std::optional<std::filesystem::path> LocalPathOfCardPath(const std::filesystem::path& folder,
                                                         std::string_view cardPath);

}  // namespace trv
