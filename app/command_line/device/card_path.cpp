/*
 * Splits the typed path at either separator, drops empty components and refuses the whole path if
 * any component fails IsUsableName. The surviving components are rebuilt from the card root with
 * JoinCardPath. All but the last component form the folder, and the last one becomes the name.
 */
#include "app/command_line/device/card_path.h"

#include <vector>

#include "platform/codepage.h"
#include "protocol/card_path.h"

namespace trv {
namespace {

bool IsUsableName(std::string_view name) {
    if (name == "." || name == "..") return false;
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '*' || c == '?') return false;
    // A character the code page lacks would reach the card as "?", a mask that matches others.
    return Cp1251ToUtf8(Utf8ToCp1251(name)) == name;
}

}  // namespace

std::optional<SCardPath> ParseCardPath(std::string_view text) {
    std::vector<std::string_view> names;
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("/\\");
        const std::string_view name = text.substr(0, end);
        if (!name.empty()) {
            if (!IsUsableName(name)) return std::nullopt;
            names.push_back(name);
        }
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    SCardPath result;
    result.folder = std::string(1, kCardSeparator);
    // The last component is left out here. For "/ARCH/F.CSV" the folder is the root joined with
    // "ARCH" only, and for a single component it stays the root.
    for (std::size_t i = 0; i + 1 < names.size(); ++i) result.folder = JoinCardPath(result.folder, names[i]);
    // Only empty text or text made only of separators leaves no names. The result is then the root
    // with an empty name, which IsRoot reports.
    if (names.empty()) {
        result.path = result.folder;
        return result;
    }
    result.name = std::string(names.back());
    result.path = JoinCardPath(result.folder, result.name);
    return result;
}

}  // namespace trv
