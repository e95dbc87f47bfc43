#pragma once
// The JSON document a command-line action printed, as a property tree.

#include <string>

// Boost 1.74's JSON parser includes the old bind header, which asks for this choice.
#define BOOST_BIND_GLOBAL_PLACEHOLDERS
#include <boost/property_tree/ptree.hpp>

namespace trv::test {

using boost::property_tree::ptree;

// The document; an empty tree with a failure when the text is not one JSON document.
ptree ParseJson(const std::string& text);

}  // namespace trv::test
