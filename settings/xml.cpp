#include "settings/xml.h"

#include <strings.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string_view>

#include "platform/codepage.h"
#include "platform/replacing_file.h"

namespace trv {

namespace {

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool IsBlank(const char* text) {
    for (; *text; ++text)
        if (!IsXmlSpace(*text)) return false;
    return true;
}

// Parsed as a fragment, pugixml keeps what lies outside the document element; a well-formed
// document has nothing there but white space, comments and processing instructions, and one
// element at most.
bool IsWellFormedDocument(const pugi::xml_document& document) {
    int elements = 0;
    for (XmlNode child : document.children()) {
        if (child.type() == pugi::node_pcdata && IsBlank(child.value())) continue;
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) return false;
        if (child.type() == pugi::node_element && ++elements > 1) return false;
    }
    return true;
}

// The value of the encoding named by the XML declaration at the start of the bytes; empty when
// there is no declaration or it names none.
std::string_view DeclaredEncoding(std::string_view bytes) {
    if (!bytes.starts_with("<?xml") || bytes.size() < 6 || !IsXmlSpace(bytes[5])) return {};
    const std::string_view declaration = bytes.substr(0, bytes.find("?>"));
    for (std::size_t at = declaration.find("encoding"); at != std::string_view::npos;
         at = declaration.find("encoding", at + 1)) {
        if (!IsXmlSpace(declaration[at - 1])) continue;
        std::size_t pos = at + 8;
        while (pos < declaration.size() && IsXmlSpace(declaration[pos])) ++pos;
        if (pos >= declaration.size() || declaration[pos] != '=') continue;
        ++pos;
        while (pos < declaration.size() && IsXmlSpace(declaration[pos])) ++pos;
        if (pos >= declaration.size() || (declaration[pos] != '"' && declaration[pos] != '\'')) continue;
        const std::size_t end = declaration.find(declaration[pos], pos + 1);
        if (end == std::string_view::npos) return {};
        return declaration.substr(pos + 1, end - pos - 1);
    }
    return {};
}

// Language files made with Windows tools often declare code page 1251, which pugixml does not
// know (it would pass the bytes on as if they were UTF-8).
bool DeclaresCp1251(std::string_view bytes) {
    const std::string_view name = DeclaredEncoding(bytes);
    for (const char* alias : {"windows-1251", "cp1251", "x-cp1251"})
        if (name.size() == std::string_view(alias).size() &&
            strncasecmp(name.data(), alias, name.size()) == 0)
            return true;
    return false;
}

// Collects the serialised document. A CR inside a text is written as a character reference:
// written as it is, any reader (this one too) would fold it into a LF, and a folder name or a
// channel name read from the device would come back changed. After a load no CR is left in the
// tree outside the texts set since, and pugixml writes none of its own, so every CR here is one.
class CTextWriter : public pugi::xml_writer {
public:
    void write(const void* data, std::size_t size) override {
        for (const char c : std::string_view(static_cast<const char*>(data), size)) {
            if (c == '\r') text += "&#13;";
            else text += c;
        }
    }
    std::string text;
};

}  // namespace

bool CXML::Load(const std::string& path) {
    root_ = XmlNode();
    document_.reset();
    // Only a regular file is a document (pugixml would try to read a folder whole).
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    if (in.bad()) return false;
    pugi::xml_encoding encoding = pugi::encoding_auto;
    if (DeclaresCp1251(bytes)) {
        bytes = Cp1251ToUtf8(bytes);
        encoding = pugi::encoding_utf8;
    }
    // A text made only of white space is a value like any other (a channel name of spaces);
    // white space between elements is not kept.
    const unsigned options = pugi::parse_default | pugi::parse_fragment | pugi::parse_ws_pcdata_single;
    const pugi::xml_parse_result result =
        document_.load_buffer(bytes.data(), bytes.size(), options, encoding);
    if (!result || !IsWellFormedDocument(document_)) {
        document_.reset();
        return false;
    }
    root_ = document_.document_element();
    return true;
}

bool CXML::Save(const std::string& path) const {
    CTextWriter out;
    document_.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return WriteFileReplacing(path, out.text);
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
