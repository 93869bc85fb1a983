#include "engine/text/font_source.h"

#include <array>

#include "base/strings.h"

namespace pt::engine {

namespace {

struct Substitute {
    const char* windowsFamily;
    const char* freeFamily;
};

// Metric-compatible families first; the rest are the nearest free shapes installed.
constexpr std::array kSubstitutes{
    Substitute{"Arial", "Liberation Sans"},
    Substitute{"Helvetica", "Liberation Sans"},
    Substitute{"Times New Roman", "Liberation Serif"},
    Substitute{"Times", "Liberation Serif"},
    Substitute{"Courier New", "Liberation Mono"},
    Substitute{"Courier", "Liberation Mono"},
    Substitute{"Calibri", "Carlito"},
    Substitute{"Calibri Light", "Carlito"},
    Substitute{"Cambria", "Caladea"},
    Substitute{"Arial Narrow", "Liberation Sans Narrow"},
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

}  // namespace

std::string substituteFamily(std::string_view family)
{
    std::string_view trimmed = trimView(family);
    // A leading '@' asks for the vertical-writing variant of the same family.
    if (!trimmed.empty() && trimmed.front() == '@')
        trimmed.remove_prefix(1);
    for (const auto& s : kSubstitutes)
        if (equalsIgnoreCase(trimmed, s.windowsFamily))
            return s.freeFamily;
    return std::string(trimmed);
}

}  // namespace pt::engine
