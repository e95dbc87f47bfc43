/*
 * Parses a printed JSON document into a Boost property tree; bad text records a gtest failure and
 * yields an empty tree instead of throwing.
 */
#include "json_document.h"

#include <gtest/gtest.h>

#include <boost/property_tree/json_parser.hpp>
#include <sstream>

namespace trv::test {

boost::property_tree::ptree ParseJson(const std::string& text) {
    boost::property_tree::ptree tree;
    std::istringstream in(text);
    try {
        boost::property_tree::read_json(in, tree);
    } catch (const boost::property_tree::json_parser_error& e) {
        ADD_FAILURE() << "not JSON (" << e.what() << "): " << text;
    }
    return tree;
}

}  // namespace trv::test
