// Language files: CLocalization on a folder holding one arbitrary "<name>.xml", and the program's
// format texts filled from it as the program fills them.
//
// Properties: the file is a language exactly when CXML loads it; selecting it makes it current;
// every key gives a text, and every text, whatever its placeholders, fills without harm.

#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "settings/builtin_texts.h"
#include "settings/localization.h"
#include "settings/text_format.h"
#include "settings/xml.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trv;
    using namespace trv::fuzz;
    const std::string path = WriteScratchFile("Fuzz.xml", data, size);
    CXML xml;
    const bool isLanguage = xml.Load(path);

    CLocalization localization(ScratchFolder());
    FUZZ_CHECK(localization.GetLanguageNames().size() == (isLanguage ? 1u : 0u));
    localization.SelectLanguage("Fuzz");
    FUZZ_CHECK(localization.GetCurrentLanguage() == (isLanguage ? "Fuzz" : "English"));
    for (const SBuiltinText& entry : GetBuiltinTexts()) {
        const std::string text = localization.GetText(entry.key, entry.id);
        // The values the program passes most: a count, a path, a line number, a measured value.
        FormatText(text, 42, "\\ARCH\\2026-11-02.csv", 93u, 12.5);
    }
    return 0;
}
