#pragma once
// The built-in (Russian) texts: the program's own string table, used whenever the current
// language has no text for a key. Every text key the program uses is listed here with the number
// of its built-in text, so a caller may look a text up by either.

#include <cstdint>
#include <span>
#include <string_view>

namespace trv {

struct SBuiltinText {
    std::string_view key;   // "IDS_..."
    std::uint16_t id;       // number of the built-in text, unique
    std::string_view text;  // UTF-8; format texts carry printf placeholders
};

// All entries, sorted by key.
std::span<const SBuiltinText> GetBuiltinTexts();

// The built-in text with that number; empty when there is none.
std::string_view GetBuiltinText(std::uint16_t id);

// The entry of the key (exact, letter case matters); null when the key is unknown.
const SBuiltinText* FindBuiltinText(std::string_view key);

}  // namespace trv
