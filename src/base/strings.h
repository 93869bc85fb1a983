#pragma once
// Small text helpers shared by every module. Case-free comparison is ASCII-only on
// purpose: names in templates, options and SQL are ASCII.

#include <string>
#include <string_view>
#include <vector>

namespace pt {

char asciiLower(char c);
char asciiUpper(char c);
std::string toLowerAscii(std::string_view s);
std::string toUpperAscii(std::string_view s);
bool equalsIgnoreCase(std::string_view a, std::string_view b);
bool startsWithIgnoreCase(std::string_view text, std::string_view prefix);

struct LessIgnoreCase {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

std::vector<std::string> splitLines(std::string_view text);  // CR LF, LF or CR
std::string_view trimView(std::string_view s);

}  // namespace pt
