#pragma once
// Card paths as a user types them for ls, get and rm. Either separator may be used ("/ARCH/F.CSV"
// spares the shell's quoting of "\"); the path is always taken from the card's root. The result
// is the card's own form: "\" separators, one leading "\", no empty components.

#include <optional>
#include <string>
#include <string_view>

namespace trv {

struct SCardPath {
    std::string path;    // "\ARCH\2026-11", "\" for the root
    std::string folder;  // "\ARCH"; "\" for an entry of the root and for the root itself
    std::string name;    // "2026-11"; empty for the root
    bool IsRoot() const { return name.empty(); }
};

// None for a path that cannot name a card entry: a component "." or "..", a mask character
// ("*", "?"), a control character, or a character code page 1251 (the card's names) lacks.
std::optional<SCardPath> ParseCardPath(std::string_view text);

}  // namespace trv
