#pragma once
// CLocalization: the language tables. Every text the user sees is looked up by its key
// ("IDS_...") together with the number of its built-in (Russian) text; the current language's
// text wins when it has the key, the built-in text serves otherwise.
//
// Languages are read once, at construction, from "<language>.xml" files of one folder: the
// document element may have any name; each child named "resource" (any letter case) holds a
// "key" and a "value" element. The last occurrence of a key wins; a resource without key or
// value is skipped; an empty value is a valid (empty) text; a file that does not load is not a
// language.
//
// Threads: GetText, GetCurrentLanguage and GetLanguageNames may be called from any thread
// without a lock, also while SelectLanguage runs (the current selection is switched atomically
// between tables that never change after construction). SelectLanguage is called from one
// thread at a time (the main window's).

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace trv {

class CLocalization {
public:
    using TextTable = std::map<std::string, std::string, std::less<>>;

    // Reads the languages of LanguageFolder().
    CLocalization();
    // Reads the languages of the given folder (a missing folder gives no language).
    explicit CLocalization(const std::string& folder);
    CLocalization(const CLocalization&) = delete;
    CLocalization& operator=(const CLocalization&) = delete;

    // The text of the key in the current language; the built-in text with that number when no
    // language is selected yet or the current one lacks the key; empty when there is no
    // built-in text with that number either.
    std::string GetText(std::string_view key, std::uint16_t id) const;

    // Makes the language of that name current. An empty name, or one for which no file was
    // read, keeps the texts in use and only sets the current language name to "English".
    void SelectLanguage(const std::string& name);

    // Empty until the first SelectLanguage, never empty afterwards.
    std::string GetCurrentLanguage() const;

    // The names of the languages read, in reading order (file names sorted).
    std::vector<std::string> GetLanguageNames() const;

    // "Localization" beside the executable, or "../share/trv340/Localization" from it for an
    // installed copy: the first that is a folder (the first when neither is).
    static std::string LanguageFolder();

private:
    // A possible state of the current language: its name and table. All states are made at
    // construction, so switching is one atomic store and readers never see a half-made one.
    struct SSelection {
        std::string name;
        const TextTable* table;  // null: no table, every lookup gives the built-in text
        std::size_t asEnglish;   // the state with the same table named "English"
    };

    void ReadLanguages(const std::string& folder);
    void MakeSelections();

    std::map<std::string, TextTable, std::less<>> languages_;
    std::vector<std::string> languageNames_;
    std::vector<SSelection> selections_;
    std::map<std::string, std::size_t, std::less<>> selectionOfLanguage_;
    std::atomic<std::size_t> current_{0};
};

// The process-wide instance, created (reading the language files) on first use; safe to call
// from many threads at once.
CLocalization* GetLocalization();

// Deletes the process-wide instance (at exit). Harmless when there is none.
void DestroyLocalization();

// The text of the key in the current language, with the key's own built-in number. A key the
// program does not know has no built-in text: its text comes from the language or is empty.
std::string Tr(std::string_view key);

}  // namespace trv
