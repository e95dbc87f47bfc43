#pragma once
// CXML: the one way the program reads and writes XML (settings, configuration and language files).
//
// It holds one document and its root (document) element. Every value in our files is element
// text: no attributes, declarations, comments or indentation are written. Nodes are pugixml
// handles, valid while the CXML lives; a null handle (operator! true) means "none".

#include <string>

#include <pugixml.hpp>

namespace trv {

using XmlNode = pugi::xml_node;

class CXML {
public:
    CXML() = default;
    virtual ~CXML() = default;
    CXML(const CXML&) = delete;
    CXML& operator=(const CXML&) = delete;

    // Parses the file: UTF-8, UTF-16/32 with a byte order mark, or code page 1251 when its XML
    // declaration names it. False when the file is missing, unreadable or not well-formed; the root
    // is then null. A well-formed file without any element loads as true with a null root. A text
    // made only of white space is kept; white space between elements is not.
    bool Load(const std::string& path);

    // Writes the whole document as UTF-8, a CR inside a text as a character reference so that it
    // loads back as a CR. The file is replaced only by a completely written one; false (errno set)
    // when it could not be written.
    bool Save(const std::string& path) const;

    XmlNode GetRoot() const { return root_; }

    // The n-th (0-based) element child of parent whose name equals name regardless of letter
    // case; text and comment children never match. Null parent or too few matches give null.
    XmlNode FindChild(XmlNode parent, const std::string& name, int n) const;

    // Number of children of parent named "resource" (any letter case).
    int CountResourceElements(XmlNode parent) const;

    std::string GetNodeName(XmlNode node) const;
    // All text of the node and its descendants, in document order.
    std::string GetText(XmlNode node) const;
    // Replaces the element's content by one text node.
    void SetText(XmlNode element, const std::string& text);

    // Appends a new element to parent. With a null parent the element becomes the document
    // element and the root; null when the document already has one.
    XmlNode CreateElement(XmlNode parent, const std::string& name);

private:
    pugi::xml_document document_;
    XmlNode root_;
};

}  // namespace trv
