// FormatText with an arbitrary format text and a few fixed values of every kind.
//
// Properties: no format text reaches printf unchecked (ASan and UBSan watch the calls); a text
// without "%" comes back as it is; the placeholder list can be made of any text.

#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "settings/text_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trv;
    const std::string_view format(reinterpret_cast<const char*>(data), size);
    const std::string filled =
        FormatText(format, -42, 4000000000u, 3.14159, -1e300, "Давление P1", std::string_view(),
                   'x', static_cast<unsigned char>(200), -0.0f);
    FormatText(format);
    FormatText(format, "only a text");
    if (format.find('%') == std::string_view::npos) FUZZ_CHECK(filled == format);
    ListPlaceholders(format);
    return 0;
}
