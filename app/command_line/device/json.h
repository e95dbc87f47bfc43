#pragma once
// The JSON documents of the device actions (--json): a small value tree and its text.
//
// Objects keep their members in the order they were added, so a document reads like the text
// output it mirrors. Strings are UTF-8: quotes, backslashes and control characters are escaped,
// and bytes that are not valid UTF-8 (a local file name can hold any byte) become U+FFFD, so the
// document is always valid JSON. A number that is not finite (NaN, infinity) is written as null,
// which JSON has in its place.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace trv {

class CJson {
public:
    using Members = std::vector<std::pair<std::string, CJson>>;
    using Elements = std::vector<CJson>;

    CJson() = default;  // null
    CJson(bool value) : value_(value) {}
    CJson(int value) : value_(static_cast<std::int64_t>(value)) {}
    CJson(long value) : value_(static_cast<std::int64_t>(value)) {}
    CJson(long long value) : value_(static_cast<std::int64_t>(value)) {}
    CJson(unsigned value) : value_(static_cast<std::uint64_t>(value)) {}
    CJson(unsigned long value) : value_(static_cast<std::uint64_t>(value)) {}
    CJson(unsigned long long value) : value_(static_cast<std::uint64_t>(value)) {}
    // A float is written with the fewest digits that read back as the same float (0.1f is 0.1).
    CJson(float value) : value_(value) {}
    CJson(double value) : value_(value) {}
    CJson(std::string value) : value_(std::move(value)) {}
    CJson(std::string_view value) : value_(std::string(value)) {}
    CJson(const char* value) : value_(std::string(value)) {}

    static CJson Object() { return CJson(Members{}); }
    static CJson Array() { return CJson(Elements{}); }

    // Adds a member to an object (a null value becomes an object first) and returns this object.
    CJson& Set(std::string key, CJson value);
    // Appends an element to an array (a null value becomes an array first).
    CJson& Push(CJson value);

    // The document, indented by two spaces, ending with a line end.
    std::string Text() const;

private:
    explicit CJson(Members members) : value_(std::move(members)) {}
    explicit CJson(Elements elements) : value_(std::move(elements)) {}
    void Write(std::string& out, int depth) const;

    std::variant<std::monostate, bool, std::int64_t, std::uint64_t, float, double, std::string, Elements,
                 Members>
        value_;
};

// The text as a JSON string literal, quotes included.
std::string JsonString(std::string_view text);

}  // namespace trv
