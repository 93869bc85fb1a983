/*
 * Formats the CSS values the HTML exporter writes: numbers rounded to hundredths, pixel lengths,
 * hex colours, border sides and font declarations. Each returning form wraps an append form, so
 * markup can be built item by item into one buffer. Font family names are filtered to a small
 * character set before quoting, and a generic family is picked from keywords in the name.
 */
#include "engine/export/html/html_style.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string_view>

#include "base/markup.h"
#include "base/strings.h"

namespace pt::engine::html {

namespace {

// The number rounded to two decimals, as std::to_chars writes it with two fixed
// decimals, then without trailing zeros and without a minus sign on zero.
void appendRounded(std::string& out, double value)
{
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::round(value * 100) / 100,
                                   std::chars_format::fixed, 2);
    // When to_chars fails, the text is left empty and comes out as "0".
    std::string_view text(buffer, ec == std::errc() ? std::size_t(end - buffer) : 0);
    // Trailing zeros are dropped, then a bare point: 2.50 gives "2.5", 3.00 gives "3", and -0.00
    // first gives "-0", then "0".
    while (!text.empty() && text.back() == '0')
        text.remove_suffix(1);
    if (!text.empty() && text.back() == '.')
        text.remove_suffix(1);
    if (text == "-0" || text.empty())
        text = "0";
    out += text;
}

}  // namespace

void appendNumber(std::string& out, double value)
{
    // NaN and infinities are written as 0.
    if (!std::isfinite(value))
        value = 0;
    const double hundredths = std::round(value * 100);
    // Whole hundredths written as digits; below 10^15 the double nearest n / 100 shows as
    // n / 100 at two decimals, so this is the text appendRounded gives.
    if (!(std::abs(hundredths) < 1e15)) {
        appendRounded(out, value);
        return;
    }
    auto n = static_cast<long long>(hundredths);
    if (n == 0) {
        out += '0';
        return;
    }
    if (n < 0) {
        out += '-';
        n = -n;
    }
    char buffer[24];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, n / 100);
    out.append(buffer, end);
    // The last two digits are the decimals, and the second is left out when it is zero. So 12.5
    // makes n 1250, written "12" then ".5"; -1.05 makes n 105 after the sign, giving "-1.05".
    const int cents = int(n % 100);
    if (cents != 0) {
        out += '.';
        out += char('0' + cents / 10);
        if (cents % 10 != 0)
            out += char('0' + cents % 10);
    }
}

std::string number(double value)
{
    std::string text;
    appendNumber(text, value);
    return text;
}

void appendPx(std::string& out, double value)
{
    appendNumber(out, value);
    out += "px";
}

std::string px(double value)
{
    std::string text;
    appendPx(text, value);
    return text;
}

void appendColour(std::string& out, Color c)
{
    // Each channel is masked to its two low nibbles and written as uppercase hex: red 255, green
    // 128 and blue 0 give "#FF8000".
    static constexpr char kHex[] = "0123456789ABCDEF";
    const char text[7] = {'#',
                          kHex[(c.r >> 4) & 0xF],
                          kHex[c.r & 0xF],
                          kHex[(c.g >> 4) & 0xF],
                          kHex[c.g & 0xF],
                          kHex[(c.b >> 4) & 0xF],
                          kHex[c.b & 0xF]};
    out.append(text, sizeof text);
}

std::string colour(Color c)
{
    std::string text;
    appendColour(text, c);
    return text;
}

std::string borderStyle(LineStyle style)
{
    switch (style) {
    case LineStyle::Solid: return "solid";
    case LineStyle::Dash: return "dashed";
    case LineStyle::Dot: return "dotted";
    // CSS borders have no dash-dot patterns, so these fall back to plain dashes and dots.
    case LineStyle::DashDot: return "dashed";
    case LineStyle::DashDotDot: return "dotted";
    case LineStyle::Double: return "double";
    }
    return "solid";
}

void appendBorderSide(std::string& out, std::string_view side, bool drawn, const Stroke& stroke)
{
    if (!drawn || stroke.color.isNone())
        return;
    // a double line needs three pixels to show both strokes and the gap
    const double width = stroke.style == LineStyle::Double ? std::max(3.0, stroke.width * 3) : stroke.width;
    out += "border-";
    out += side;
    out += ':';
    // Any width under half a pixel is raised to 0.5px so the side stays visible.
    appendPx(out, std::max(width, 0.5));
    out += ' ';
    out += borderStyle(stroke.style);
    out += ' ';
    appendColour(out, stroke.color);
    out += ';';
}

std::string borderSide(std::string_view side, bool drawn, const Stroke& stroke)
{
    std::string css;
    appendBorderSide(css, side, drawn, stroke);
    return css;
}

namespace {

bool containsIgnoreCase(std::string_view text, std::string_view word)
{
    // Only the text is lowercased, so each word passed must already be lowercase.
    return toLowerAscii(text).find(word) != std::string::npos;
}

// The generic family that stands in when the named one is missing.
const char* genericFamily(std::string_view family)
{
    // Monospace keywords are checked first, so a name holding "mono" wins over "sans". A
    // serif-keyword name that also holds "sans" counts as sans-serif. Anything unmatched, an empty
    // name included, is sans-serif.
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
        // Quotes, backslashes, semicolons and other ASCII punctuation are dropped, so the name
        // cannot end the quoted string or the style attribute.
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
    // The used family is left out when it is empty or equals the asked one apart from case.
    if (!used.empty() && !equalsIgnoreCase(asked, used))
        css += "'" + used + "',";
    // The generic family follows the asked name, or the used one when none was asked; with both
    // empty the result is "font-family:sans-serif;".
    css += genericFamily(asked.empty() ? used : asked);
    return css + ";";
}

void appendFontLook(std::string& out, const FontSpec& font)
{
    // The size is written in points as given, rounded to hundredths.
    out += "font-size:";
    appendNumber(out, font.size);
    out += "pt;";
    if (font.bold)
        out += "font-weight:bold;";
    if (font.italic)
        out += "font-style:italic;";
    out += "color:";
    appendColour(out, font.color);
    out += ';';
}

std::string fontDeclarations(const FontSpec& font, std::string_view usedFamily)
{
    std::string css = fontFamily(font.family, usedFamily);
    appendFontLook(css, font);
    return css;
}

}  // namespace pt::engine::html
