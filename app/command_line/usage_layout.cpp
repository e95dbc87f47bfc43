#include "app/command_line/usage_layout.h"

#include <algorithm>
#include <sstream>

namespace trv {
namespace {

// The description column starts at most here, so that a description has 40 characters left, as
// the options library keeps them.
constexpr std::size_t kMinDescriptionWidth = 40;
// Blanks between the widest option and its description.
constexpr std::size_t kColumnGap = 2;

std::string OptionField(const boost::program_options::option_description& option) {
    std::string field = "  " + option.format_name();
    const std::string parameter = option.format_parameter();
    if (!parameter.empty()) field += " " + parameter;
    return field;
}

// The text in lines of at most width characters, broken between words; line ends in the text
// are kept. At least one line, maybe empty.
std::vector<std::string> Wrap(const std::string& text, std::size_t width) {
    std::vector<std::string> lines;
    std::istringstream paragraphs(text);
    for (std::string paragraph; std::getline(paragraphs, paragraph);) {
        std::istringstream words(paragraph);
        std::string line;
        for (std::string word; words >> word;) {
            if (!line.empty() && CharacterCount(line) + 1 + CharacterCount(word) > width) {
                lines.push_back(line);
                line.clear();
            }
            line += (line.empty() ? "" : " ") + word;
        }
        lines.push_back(line);
    }
    if (lines.empty()) lines.emplace_back();
    return lines;
}

}  // namespace

std::size_t CharacterCount(std::string_view text) {
    // Every byte but the continuation bytes of a sequence begins a character.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string LayOutOptionGroups(const std::vector<SOptionGroup>& groups, std::size_t lineLength) {
    // The column follows the widest option that leaves the description its width; a wider one
    // has its description on the lines below.
    const std::size_t limit = lineLength - kMinDescriptionWidth - kColumnGap;
    std::size_t widest = 0;
    for (const SOptionGroup& group : groups)
        for (const auto& option : group.options.options())
            if (const std::size_t width = CharacterCount(OptionField(*option)); width <= limit)
                widest = std::max(widest, width);
    const std::size_t column = widest + kColumnGap;

    std::string text;
    for (const SOptionGroup& group : groups) {
        text += "\n";
        for (const std::string& line : Wrap(group.caption + ":", lineLength)) text += line + "\n";
        for (const auto& option : group.options.options()) {
            std::string field = OptionField(*option);
            const std::vector<std::string> lines = Wrap(option->description(), lineLength - column);
            const std::size_t width = CharacterCount(field);
            if (width + kColumnGap > column) {
                text += field + "\n";  // too wide for the column: the description goes below
                field.clear();
            }
            for (const std::string& line : lines) {
                text += line.empty() ? field : field + std::string(column - CharacterCount(field), ' ') + line;
                text += "\n";
                field.clear();
            }
        }
    }
    return text;
}

}  // namespace trv
