// Settings and configuration files: CXML and LoadConfiguration on arbitrary file bytes.
//
// Properties: LoadConfiguration accepts exactly the files CXML loads; a document CXML wrote loads
// back; a configuration read from any file, saved and read again, saves to the same file (nothing
// a file holds is changed or lost by the second round).

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/fuzz_support.h"
#include "settings/configuration.h"
#include "settings/xml.h"

namespace trv::fuzz {
namespace {

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every lookup a reader of our files makes, on every element of the tree.
void Walk(const CXML& xml, XmlNode node, int depth) {
    if (!node || depth > 64) return;
    xml.GetText(node);
    xml.CountResourceElements(node);
    for (XmlNode child : node.children()) {
        const std::string name = xml.GetNodeName(child);
        if (child.type() == pugi::node_element) FUZZ_CHECK(xml.FindChild(node, name, 0));
        Walk(xml, child, depth + 1);
    }
}

void CheckDocument(const std::string& path, bool loaded) {
    CXML xml;
    FUZZ_CHECK(xml.Load(path) == loaded);
    if (!loaded) return;
    Walk(xml, xml.GetRoot(), 0);
    const std::string copy = ScratchFolder() + "/copy.xml";
    FUZZ_CHECK(xml.Save(copy));
    CXML again;
    FUZZ_CHECK(again.Load(copy));
}

void CheckRoundTrip(const CConfigurationData& loaded) {
    const std::string first = ScratchFolder() + "/first.cfg";
    const std::string second = ScratchFolder() + "/second.cfg";
    FUZZ_CHECK(SaveConfiguration(loaded, first));
    CConfigurationData again;
    FUZZ_CHECK(LoadConfiguration(again, first));
    FUZZ_CHECK(SaveConfiguration(again, second));
    FUZZ_CHECK(ReadWhole(first) == ReadWhole(second));
}

}  // namespace
}  // namespace trv::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trv;
    using namespace trv::fuzz;
    const std::string path = WriteScratchFile("settings.cfg", data, size);
    CConfigurationData configuration;
    const bool loaded = LoadConfiguration(configuration, path);
    CheckDocument(path, loaded);
    if (loaded) CheckRoundTrip(configuration);
    return 0;
}
