#include "engine/text/family_substitutes.h"

#include <algorithm>
#include <array>

#include "base/strings.h"
#include "engine/text/family_style_words.h"

namespace pt::engine {

namespace {

struct Substitute {
    const char* windowsFamily;
    const char* freeFamily;
    int weight = 400;  // of the Windows face asked for as regular
    int width = 100;
};

// Metric-compatible families first; the rest are the nearest free shapes installed.
// Wingdings has no free face with its symbols at its code points: it falls to the
// defaults like any unknown family.
constexpr std::array kSubstitutes{
    Substitute{"Arial", "Liberation Sans"},
    Substitute{"Arial Black", "Liberation Sans", 900},
    Substitute{"Arial Narrow", "Liberation Sans Narrow", 400, 75},
    Substitute{"Helvetica", "Liberation Sans"},
    Substitute{"Times New Roman", "Liberation Serif"},
    Substitute{"Times", "Liberation Serif"},
    Substitute{"Courier New", "Liberation Mono"},
    Substitute{"Courier", "Liberation Mono"},
    Substitute{"Calibri", "Carlito"},
    Substitute{"Calibri Light", "Carlito", 300},
    Substitute{"Cambria", "Caladea"},
    Substitute{"Microsoft Sans Serif", "Liberation Sans"},
    Substitute{"MS Sans Serif", "Liberation Sans"},
    Substitute{"Tahoma", "DejaVu Sans Condensed"},
    Substitute{"Verdana", "DejaVu Sans"},
    Substitute{"Segoe UI", "Noto Sans"},
    Substitute{"Bahnschrift", "DejaVu Sans Condensed"},
    Substitute{"Consolas", "DejaVu Sans Mono"},
    Substitute{"Lucida Console", "DejaVu Sans Mono"},
    Substitute{"Bookman Old Style", "Liberation Serif"},
    Substitute{"Book Antiqua", "Liberation Serif"},
    Substitute{"Palatino Linotype", "Liberation Serif"},
    Substitute{"Georgia", "Liberation Serif"},
    Substitute{"Garamond", "Liberation Serif"},
    Substitute{"Clarendon BT", "Liberation Serif"},
    Substitute{"Bell MT", "Liberation Serif"},
    Substitute{"SimSun", "Noto Sans CJK SC"},
    Substitute{"\xE5\xAE\x8B\xE4\xBD\x93", "Noto Sans CJK SC"},  // SimSun by its Chinese name
    Substitute{"SimHei", "Noto Sans CJK SC"},
    Substitute{"\xE9\xBB\x91\xE4\xBD\x93", "Noto Sans CJK SC"},  // SimHei by its Chinese name
    Substitute{"MS Gothic", "Noto Sans CJK JP"},
    Substitute{"MS Mincho", "Noto Sans CJK JP"},
};

std::string_view bareFamily(std::string_view family)
{
    std::string_view trimmed = trimView(family);
    // A leading '@' asks for the vertical-writing variant of the same family.
    if (!trimmed.empty() && trimmed.front() == '@')
        trimmed.remove_prefix(1);
    return trimView(trimmed);
}

const Substitute* substituteOf(std::string_view bare)
{
    for (const auto& s : kSubstitutes)
        if (equalsIgnoreCase(bare, s.windowsFamily))
            return &s;
    return nullptr;
}

bool hasSubstitute(std::string_view family) { return substituteOf(family) != nullptr; }

void addOnce(std::vector<std::string>& families, std::string name)
{
    if (!name.empty() && std::find(families.begin(), families.end(), name) == families.end())
        families.push_back(std::move(name));
}

}  // namespace

const std::vector<std::string>& defaultFamilies()
{
    static const std::vector<std::string> families{"arial", "liberation sans", "dejavu sans", "noto sans"};
    return families;
}

const std::vector<std::string>& narrowDefaultFamilies()
{
    static const std::vector<std::string> families{"arial narrow", "liberation sans narrow",
                                                   "dejavu sans condensed"};
    return families;
}

FontRequest requestFor(std::string_view family, bool bold, bool italic)
{
    const std::string_view bare = bareFamily(family);
    FontRequest request;
    addOnce(request.families, toLowerAscii(bare));
    auto addStandIn = [&request](const Substitute& s) {
        addOnce(request.families, toLowerAscii(s.freeFamily));
        request.weight = s.weight;
        request.width = s.width;
    };
    if (const Substitute* s = substituteOf(bare)) {
        addStandIn(*s);
    } else if (const auto styled = splitStyleWords(bare, hasSubstitute)) {
        // "Segoe UI Semibold" is "Segoe UI" (or its stand-in) in its semibold face.
        addOnce(request.families, toLowerAscii(styled->family));
        if (const Substitute* base = substituteOf(styled->family))
            addStandIn(*base);
        request.weight = styled->weight.value_or(request.weight);
        request.width = styled->width.value_or(request.width);
        italic = italic || styled->italic;
    }
    // A narrow family none of whose names is installed keeps its width where it can.
    if (request.width < 100)
        for (const std::string& name : narrowDefaultFamilies())
            addOnce(request.families, name);
    for (const std::string& name : defaultFamilies())
        addOnce(request.families, name);
    if (bold)
        request.weight = std::max(request.weight, 700);
    request.italic = italic;
    return request;
}

std::string substituteFamily(std::string_view family)
{
    const std::string_view bare = bareFamily(family);
    const Substitute* s = substituteOf(bare);
    return s ? std::string(s->freeFamily) : std::string(bare);
}

}  // namespace pt::engine
