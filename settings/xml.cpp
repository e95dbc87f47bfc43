#include "settings/xml.h"

#include <strings.h>
#include <sys/stat.h>

#include <sstream>

#include "platform/replacing_file.h"

namespace trv {

namespace {

// Parsed as a fragment, pugixml keeps what lies outside the document element; a well-formed
// document has nothing there but comments and processing instructions, and one element at most.
bool IsWellFormedDocument(const pugi::xml_document& document) {
    int elements = 0;
    for (XmlNode child : document.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) return false;
        if (child.type() == pugi::node_element && ++elements > 1) return false;
    }
    return true;
}

}  // namespace

bool CXML::Load(const std::string& path) {
    root_ = XmlNode();
    // Only a regular file is a document (pugixml would try to read a folder whole).
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        document_.reset();
        return false;
    }
    const pugi::xml_parse_result result = document_.load_file(
        path.c_str(), pugi::parse_default | pugi::parse_fragment, pugi::encoding_auto);
    if (!result || !IsWellFormedDocument(document_)) {
        document_.reset();
        return false;
    }
    root_ = document_.document_element();
    return true;
}

bool CXML::Save(const std::string& path) const {
    std::ostringstream out;
    document_.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return WriteFileReplacing(path, out.str());
}

XmlNode CXML::FindChild(XmlNode parent, const std::string& name, int n) const {
    if (!parent || n < 0) return XmlNode();
    int count = 0;
    for (XmlNode child : parent.children()) {
        if (child.type() != pugi::node_element) continue;
        if (strcasecmp(child.name(), name.c_str()) != 0) continue;
        if (count++ == n) return child;
    }
    return XmlNode();
}

int CXML::CountResourceElements(XmlNode parent) const {
    int count = 0;
    for (XmlNode child : parent.children())
        if (child.type() == pugi::node_element && strcasecmp(child.name(), "resource") == 0) ++count;
    return count;
}

std::string CXML::GetNodeName(XmlNode node) const { return node.name(); }

std::string CXML::GetText(XmlNode node) const {
    const auto isText = [](XmlNode n) {
        return n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata;
    };
    if (isText(node)) return node.value();
    // Walked without recursion: a file nested a few hundred thousand elements deep (a few
    // hundred kilobytes) would otherwise exhaust the stack.
    std::string text;
    XmlNode current = node.first_child();
    while (current) {
        if (isText(current)) text += current.value();
        if (current.type() == pugi::node_element && current.first_child()) {
            current = current.first_child();
            continue;
        }
        while (current != node && !current.next_sibling()) current = current.parent();
        if (current == node) break;
        current = current.next_sibling();
    }
    return text;
}

void CXML::SetText(XmlNode element, const std::string& text) {
    while (element.first_child()) element.remove_child(element.first_child());
    element.append_child(pugi::node_pcdata).set_value(text.c_str());
}

XmlNode CXML::CreateElement(XmlNode parent, const std::string& name) {
    if (parent) return parent.append_child(name.c_str());
    if (document_.document_element()) return XmlNode();
    root_ = document_.append_child(name.c_str());
    return root_;
}

}  // namespace trv
