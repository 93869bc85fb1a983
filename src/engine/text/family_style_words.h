#pragma once
// Windows lists some faces as families of their own, named with the style at the end
// ("Segoe UI Semibold", "Franklin Gothic Heavy", "Tw Cen MT Condensed Extra Bold"). The
// words tell the weight, width and slant the face has, and what remains names the family
// whose stand-in should show them.

#include <optional>
#include <string_view>

namespace pt::engine {

struct StyledFamilyName {
    std::string_view family;    // the name without its trailing style words
    std::optional<int> weight;  // OS/2 weight class the words give
    std::optional<int> width;   // percent of the normal width the words give
    bool italic = false;
};

// The family part and style of a name; nothing when the name does not end in a style
// word. The words are taken off from the end until what remains is a family `known`
// names ("Arial Narrow Bold": "Arial Narrow", bold) or only its first word is left.
std::optional<StyledFamilyName> splitStyleWords(std::string_view name,
                                                bool (*known)(std::string_view family));

}  // namespace pt::engine
