// Key texts as the user types them into the key field or passes them on the command line.
//
// Properties: a text of 32 hexadecimal digits gives the key whose text it is (apart from the
// letter case); a key shown as text reads back as the same key.

#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>

#include "archive/signature_key.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trv;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto key = SignatureKeyFromText(text);
    if (!key) return 0;
    const std::string shown = SignatureKeyToText(*key);
    FUZZ_CHECK(shown.size() == 32);
    FUZZ_CHECK(SignatureKeyFromText(shown) == key);
    bool allHex = text.size() == 32;
    for (const char c : text) allHex = allHex && HexDigitValue(c) >= 0;
    if (allHex) {
        std::string upper(text);
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        FUZZ_CHECK(shown == upper);
    }
    return 0;
}
