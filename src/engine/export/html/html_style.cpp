#include "engine/export/html/html_style.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "base/markup.h"
#include "base/strings.h"

namespace pt::engine::html {

std::string number(double value)
{
    if (!std::isfinite(value))
        value = 0;
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::round(value * 100) / 100,
                                   std::chars_format::fixed, 2);
    std::string text(buffer, ec == std::errc() ? end : buffer);
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    if (text == "-0" || text.empty())
        text = "0";
    return text;
}

std::string px(double value) { return number(value) + "px"; }

std::string colour(Color c)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", c.r, c.g, c.b);
    return buffer;
}

std::string borderStyle(LineStyle style)
{
    switch (style) {
    case LineStyle::Solid: return "solid";
    case LineStyle::Dash: return "dashed";
    case LineStyle::Dot: return "dotted";
    case LineStyle::DashDot: return "dashed";
    case LineStyle::DashDotDot: return "dotted";
    case LineStyle::Double: return "double";
    }
    return "solid";
}

std::string borderSide(std::string_view side, bool drawn, const Stroke& stroke)
{
    if (!drawn || stroke.color.isNone())
        return {};
    // a double line needs three pixels to show both strokes and the gap
    const double width = stroke.style == LineStyle::Double ? std::max(3.0, stroke.width * 3) : stroke.width;
    return "border-" + std::string(side) + ":" + px(std::max(width, 0.5)) + " " + borderStyle(stroke.style) +
           " " + colour(stroke.color) + ";";
}

namespace {

bool containsIgnoreCase(std::string_view text, std::string_view word)
{
    return toLowerAscii(text).find(word) != std::string::npos;
}

// The generic family that stands in when the named one is missing.
const char* genericFamily(std::string_view family)
{
    if (containsIgnoreCase(family, "courier") || containsIgnoreCase(family, "mono") ||
        containsIgnoreCase(family, "consol") || containsIgnoreCase(family, "fixed"))
        return "monospace";
    if (containsIgnoreCase(family, "times") || containsIgnoreCase(family, "serif") ||
        containsIgnoreCase(family, "georgia") || containsIgnoreCase(family, "garamond") ||
        containsIgnoreCase(family, "cambria") || containsIgnoreCase(family, "roman"))
        return containsIgnoreCase(family, "sans") ? "sans-serif" : "serif";
    return "sans-serif";
}

// A family name reduced to characters that are safe inside a quoted CSS string in an
// attribute; non-ASCII letters stay, as valid UTF-8 the document can hold.
std::string safeFamily(std::string_view family)
{
    std::string out;
    for (const char c : family) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80 || std::isalnum(u) || c == ' ' || c == '-' || c == '_' || c == '.')
            out += c;
    }
    return escapeXml(out);
}

}  // namespace

std::string textDecoration(const FontSpec& font)
{
    if (font.underline && font.strikeout)
        return "text-decoration:underline line-through;";
    if (font.underline)
        return "text-decoration:underline;";
    if (font.strikeout)
        return "text-decoration:line-through;";
    return {};
}

std::string fontFamily(std::string_view family, std::string_view usedFamily)
{
    std::string css = "font-family:";
    const std::string asked = safeFamily(family);
    const std::string used = safeFamily(usedFamily);
    if (!asked.empty())
        css += "'" + asked + "',";
    if (!used.empty() && !equalsIgnoreCase(asked, used))
        css += "'" + used + "',";
    css += genericFamily(asked.empty() ? used : asked);
    return css + ";";
}

std::string fontDeclarations(const FontSpec& font, std::string_view usedFamily)
{
    std::string css = fontFamily(font.family, usedFamily);
    css += "font-size:" + number(font.size) + "pt;";
    if (font.bold)
        css += "font-weight:bold;";
    if (font.italic)
        css += "font-style:italic;";
    css += "color:" + colour(font.color) + ";";
    return css;
}

}  // namespace pt::engine::html
