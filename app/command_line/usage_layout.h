#pragma once
// The option groups of a usage text, laid out in two columns as the options library lays them
// out (the option and its parameter, then the description wrapped at the line width), but
// measured in characters instead of bytes: counted in bytes, a Russian description fills about
// half of the line, and a word cut to fit could lose half of a letter. A word longer than the
// description column stands on a line of its own, never cut.

#include <string>
#include <vector>

#include <boost/program_options/options_description.hpp>

namespace trv {

struct SOptionGroup {
    std::string caption;
    boost::program_options::options_description options;
};

// The groups, each as an empty line, "<caption>:" (wrapped too) and one or more lines per
// option, with one description column for all groups.
std::string LayOutOptionGroups(const std::vector<SOptionGroup>& groups, std::size_t lineLength = 80);

// The number of characters of a UTF-8 text.
std::size_t CharacterCount(std::string_view text);

}  // namespace trv
