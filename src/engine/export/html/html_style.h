#pragma once
// CSS and HTML text pieces for the HTML exporter.

#include "engine/prepared/prepared_report.h"

#include <string>
#include <string_view>

namespace pt::engine::html {

// A length in CSS pixels with at most two decimals: "12.5px".
std::string px(double value);
// A plain number with at most two decimals: "45", "0.92".
std::string number(double value);

std::string colour(Color c);  // "#RRGGBB"

// The same texts added to the end of `out`, for the markup written item by item.
void appendPx(std::string& out, double value);
void appendNumber(std::string& out, double value);
void appendColour(std::string& out, Color c);

// "border-left:1px solid #000000;" for a drawn side; "" when the side is off.
std::string borderSide(std::string_view side, bool drawn, const Stroke& stroke);
void appendBorderSide(std::string& out, std::string_view side, bool drawn, const Stroke& stroke);
std::string borderStyle(LineStyle style);

// "text-decoration:underline line-through;" as the font asks; "" for none.
std::string textDecoration(const FontSpec& font);

// "font-family:'Arial Narrow','Liberation Sans Narrow',sans-serif;": the template's
// family, then the family of the face the layout drew with (when known and different),
// then a generic family.
std::string fontFamily(std::string_view family, std::string_view usedFamily = {});

// font-family, font-size, weight, style and colour of a font; `usedFamily` as for
// fontFamily.
std::string fontDeclarations(const FontSpec& font, std::string_view usedFamily = {});
// fontDeclarations after a font-family declaration already made.
void appendFontLook(std::string& out, const FontSpec& font);

}  // namespace pt::engine::html
