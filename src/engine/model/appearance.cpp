#include "engine/model/appearance.h"

#include "base/strings.h"

#include <array>
#include <charconv>
#include <string_view>

namespace pt::engine::model {
namespace {

using engine::Color;

// The standard Windows defaults of the system colours, by index.
constexpr std::array<std::uint32_t, 31> kSystemColors = {
    0xC8C8C8,  // 0 scroll bar
    0x000000,  // 1 background
    0x99B4D1,  // 2 active caption
    0xBFCDDB,  // 3 inactive caption
    0xF0F0F0,  // 4 menu
    0xFFFFFF,  // 5 window
    0x646464,  // 6 window frame
    0x000000,  // 7 menu text
    0x000000,  // 8 window text
    0x000000,  // 9 caption text
    0xB4B4B4,  // 10 active border
    0xF4F7FC,  // 11 inactive border
    0xABABAB,  // 12 app workspace
    0x0078D7,  // 13 highlight
    0xFFFFFF,  // 14 highlight text
    0xF0F0F0,  // 15 button face
    0xA0A0A0,  // 16 button shadow
    0x6D6D6D,  // 17 gray text
    0x000000,  // 18 button text
    0x000000,  // 19 inactive caption text
    0xFFFFFF,  // 20 button highlight
    0x696969,  // 21 3D dark shadow
    0xE3E3E3,  // 22 3D light
    0x000000,  // 23 info text
    0xFFFFE1,  // 24 info background
    0x000000,  // 25 (unused)
    0x0066CC,  // 26 hot light
    0xB9D1EA,  // 27 gradient active caption
    0xD7E4F2,  // 28 gradient inactive caption
    0x0078D7,  // 29 menu highlight
    0xF0F0F0,  // 30 menu bar
};

Color fromRgb(std::uint32_t rgb)
{
    return Color::rgb(std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb));
}

struct NamedColor {
    std::string_view name;
    std::int64_t value;
};

// Named TColor constants ($00BBGGRR) and system colours.
constexpr NamedColor kNamedColors[] = {
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clLtGray", 0xC0C0C0},
    {"clDkGray", 0x808080},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clNone", kColorNone},
    {"clDefault", kColorDefault},
    {"clScrollBar", -0x7FFFFFFF - 1 + 0},
    {"clBackground", -0x7FFFFFFF - 1 + 1},
    {"clActiveCaption", -0x7FFFFFFF - 1 + 2},
    {"clInactiveCaption", -0x7FFFFFFF - 1 + 3},
    {"clMenu", -0x7FFFFFFF - 1 + 4},
    {"clWindow", -0x7FFFFFFF - 1 + 5},
    {"clWindowFrame", -0x7FFFFFFF - 1 + 6},
    {"clMenuText", -0x7FFFFFFF - 1 + 7},
    {"clWindowText", -0x7FFFFFFF - 1 + 8},
    {"clCaptionText", -0x7FFFFFFF - 1 + 9},
    {"clHighlight", -0x7FFFFFFF - 1 + 13},
    {"clHighlightText", -0x7FFFFFFF - 1 + 14},
    {"clBtnFace", -0x7FFFFFFF - 1 + 15},
    {"clBtnShadow", -0x7FFFFFFF - 1 + 16},
    {"clGrayText", -0x7FFFFFFF - 1 + 17},
    {"clBtnText", -0x7FFFFFFF - 1 + 18},
    {"clBtnHighlight", -0x7FFFFFFF - 1 + 20},
    {"clInfoText", -0x7FFFFFFF - 1 + 23},
    {"clInfoBk", -0x7FFFFFFF - 1 + 24},
};

}  // namespace

Color colorFromTColor(std::int64_t value, Color whenDefault)
{
    if (value == kColorNone)
        return Color::none();
    if (value == kColorDefault)
        return whenDefault;
    // System colours: $FF0000nn, read as unsigned or as a negative 32-bit number.
    std::uint32_t bits = std::uint32_t(value);
    if ((bits & 0xFF000000u) == 0xFF000000u || (bits & 0xFF000000u) == 0x80000000u) {
        std::uint32_t index = bits & 0xFFu;
        return index < kSystemColors.size() ? fromRgb(kSystemColors[index]) : Color::rgb(0, 0, 0);
    }
    if ((bits & 0xFF000000u) != 0)
        return Color::rgb(0, 0, 0);  // palette-relative forms
    return Color::rgb(std::uint8_t(bits), std::uint8_t(bits >> 8), std::uint8_t(bits >> 16));
}

bool parseColor(std::string_view text, Color& out)
{
    text = trimView(text);
    if (text.empty())
        return false;
    for (const auto& named : kNamedColors) {
        if (equalsIgnoreCase(named.name, text)) {
            out = colorFromTColor(named.value, Color::rgb(0, 0, 0));
            return true;
        }
    }
    std::int64_t value = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    std::from_chars_result result{};
    if (text.front() == '$') {
        result = std::from_chars(begin + 1, end, value, 16);
    } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        result = std::from_chars(begin + 2, end, value, 16);
    } else {
        result = std::from_chars(begin, end, value, 10);
    }
    if (result.ec != std::errc() || result.ptr != end)
        return false;
    out = colorFromTColor(value, Color::rgb(0, 0, 0));
    return true;
}

}  // namespace pt::engine::model
