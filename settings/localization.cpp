#include "settings/localization.h"

#include <strings.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>

#include "platform/paths.h"
#include "settings/builtin_texts.h"
#include "settings/xml.h"

namespace trv {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kExtension = ".xml";
// The name the current language takes when a requested language was not read.
constexpr std::string_view kFallbackLanguage = "English";

bool EndsWithXmlExtension(const std::string& name) {
    return name.size() > kExtension.size() &&
           strcasecmp(name.c_str() + name.size() - kExtension.size(), kExtension.data()) == 0;
}

// Names of the language files of the folder, sorted so the reading order does not depend on the
// file system. The extension matches in any letter case, as "*.xml" does on the systems where
// language files are often edited; a file named only ".xml" would give an empty language name
// and is left out.
std::vector<std::string> ListLanguageFiles(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    for (const fs::directory_iterator end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        std::error_code typeError;
        if (EndsWithXmlExtension(name) && it->is_regular_file(typeError))
            names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Enters every complete "resource" of the document into the table; a later key replaces an
// earlier one. Children are walked once (not looked up by position), so a long file costs
// linear time.
CLocalization::TextTable ReadResources(const CXML& xml) {
    CLocalization::TextTable table;
    for (XmlNode child : xml.GetRoot().children()) {
        if (child.type() != pugi::node_element) continue;
        if (strcasecmp(xml.GetNodeName(child).c_str(), "resource") != 0) continue;
        const XmlNode key = xml.FindChild(child, "key", 0);
        const XmlNode value = xml.FindChild(child, "value", 0);
        if (!key || !value) continue;
        table.insert_or_assign(xml.GetText(key), xml.GetText(value));
    }
    return table;
}

}  // namespace

CLocalization::CLocalization() : CLocalization(LanguageFolder()) {}

CLocalization::CLocalization(const std::string& folder) {
    ReadLanguages(folder);
    MakeSelections();
}

std::string CLocalization::LanguageFolder() {
    const std::string exeFolder = GetExeFolder();
    if (exeFolder.empty()) return {};
    const fs::path beside = fs::path(exeFolder) / "Localization";
    const fs::path installed =
        (fs::path(exeFolder) / "../share/trv340/Localization").lexically_normal();
    std::error_code error;
    if (!fs::is_directory(beside, error) && fs::is_directory(installed, error))
        return installed.string();
    return beside.string();
}

void CLocalization::ReadLanguages(const std::string& folder) {
    CXML xml;
    for (const std::string& fileName : ListLanguageFiles(folder)) {
        if (!xml.Load((fs::path(folder) / fileName).string())) continue;
        std::string name = fileName.substr(0, fileName.size() - kExtension.size());
        // Two files may differ only in the case of their extension; the later one's table
        // replaces the earlier, and the name is offered once.
        if (!languages_.contains(name)) languageNames_.push_back(name);
        languages_.insert_or_assign(std::move(name), ReadResources(xml));
    }
}

void CLocalization::MakeSelections() {
    selections_.reserve(2 + 2 * languageNames_.size());
    selections_.push_back({std::string(), nullptr, 1});
    selections_.push_back({std::string(kFallbackLanguage), nullptr, 1});
    for (const std::string& name : languageNames_) {
        const std::size_t index = selections_.size();
        const TextTable* table = &languages_.find(name)->second;
        selections_.push_back({name, table, index + 1});
        selections_.push_back({std::string(kFallbackLanguage), table, index + 1});
        selectionOfLanguage_.emplace(name, index);
    }
}

std::string CLocalization::GetText(std::string_view key, std::uint16_t id) const {
    const SSelection& current = selections_[current_.load(std::memory_order_acquire)];
    if (current.table) {
        if (const auto it = current.table->find(key); it != current.table->end()) return it->second;
    }
    return std::string(GetBuiltinText(id));
}

void CLocalization::SelectLanguage(const std::string& name) {
    if (!name.empty()) {
        if (const auto it = selectionOfLanguage_.find(name); it != selectionOfLanguage_.end()) {
            current_.store(it->second, std::memory_order_release);
            return;
        }
    }
    const std::size_t now = current_.load(std::memory_order_relaxed);
    current_.store(selections_[now].asEnglish, std::memory_order_release);
}

std::string CLocalization::GetCurrentLanguage() const {
    return selections_[current_.load(std::memory_order_acquire)].name;
}

std::vector<std::string> CLocalization::GetLanguageNames() const { return languageNames_; }

namespace {

std::mutex gInstanceLock;
std::unique_ptr<CLocalization> gOwner;             // guarded by gInstanceLock
std::atomic<CLocalization*> gInstance{nullptr};  // published copy for lock-free readers

}  // namespace

CLocalization* GetLocalization() {
    if (CLocalization* instance = gInstance.load(std::memory_order_acquire)) return instance;
    const std::lock_guard lock(gInstanceLock);
    if (!gOwner) {
        gOwner = std::make_unique<CLocalization>();
        gInstance.store(gOwner.get(), std::memory_order_release);
    }
    return gOwner.get();
}

void DestroyLocalization() {
    const std::lock_guard lock(gInstanceLock);
    gInstance.store(nullptr, std::memory_order_release);
    gOwner.reset();
}

std::string Tr(std::string_view key) {
    const SBuiltinText* builtin = FindBuiltinText(key);
    // No built-in text has the number 0.
    return GetLocalization()->GetText(key, builtin ? builtin->id : 0);
}

}  // namespace trv
