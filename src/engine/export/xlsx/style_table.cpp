/*
 * Turns cell styles into the format indices of the styles part and writes that part. cellFormat()
 * reduces a style to a byte key and builds its format once per key. Building interns the font,
 * fill, border and xf XML into lists, so equal pieces share one index, and it gives custom number
 * formats ids from 164. The constructor fills index 0 of each list (and fill 1), which built
 * formats fall back to. xml() writes the lists in the order they were filled.
 */
#include "engine/export/xlsx/style_table.h"

#include "base/markup.h"

#include <cstdio>

namespace pt::engine::xlsx {

namespace {

std::string argb(Color c)
{
    // Alpha is always written as FF: red 255, green 0 and blue 128 give "FFFF0080".
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "FF%02X%02X%02X", c.r, c.g, c.b);
    return buffer;
}

std::string number(double v)
{
    // Up to six significant digits are kept: 10.5 stays "10.5" and 11 gives "11".
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6g", v);
    return buffer;
}

// The sheet knows a few border weights; pick the one nearest the frame's width.
std::string borderStyle(const Stroke& s)
{
    switch (s.style) {
    case LineStyle::Dash: return s.width > 1.5 ? "mediumDashed" : "dashed";
    case LineStyle::Dot: return "dotted";
    case LineStyle::DashDot: return s.width > 1.5 ? "mediumDashDot" : "dashDot";
    case LineStyle::DashDotDot: return s.width > 1.5 ? "mediumDashDotDot" : "dashDotDot";
    case LineStyle::Double: return "double";
    case LineStyle::Solid: break;
    }
    // Dashed kinds turn medium above 1.5 px, while dotted and double ignore the width; a solid 2
    // px line is "medium".
    if (s.width >= 2.5)
        return "thick";
    if (s.width >= 1.5)
        return "medium";
    return "thin";
}

std::string side(const char* name, const Stroke* s)
{
    // With no stroke the side is still written, as an empty element.
    if (!s)
        return std::string("<") + name + "/>";
    return std::string("<") + name + " style=\"" + borderStyle(*s) + "\"><color rgb=\"" + argb(s->color) +
           "\"/></" + name + ">";
}

const char* horizontal(HAlign a)
{
    switch (a) {
    case HAlign::Right: return "right";
    case HAlign::Center: return "center";
    case HAlign::Justify: return "justify";
    case HAlign::Left: break;
    }
    return "left";
}

const char* vertical(VAlign a)
{
    switch (a) {
    case VAlign::Bottom: return "bottom";
    case VAlign::Center: return "center";
    case VAlign::Top: break;
    }
    return "top";
}

}  // namespace

StyleTable::StyleTable()
{
    // The package must start with the default font, the two reserved fills, an empty
    // border and the General cell format.
    intern(fonts_, fontIndex_, "<font><sz val=\"11\"/><name val=\"Calibri\"/></font>");
    intern(fills_, fillIndex_, "<fill><patternFill patternType=\"none\"/></fill>");
    // The styles' own fills are interned after these, from index 2.
    intern(fills_, fillIndex_, "<fill><patternFill patternType=\"gray125\"/></fill>");
    intern(borders_, borderIndex_, "<border><left/><right/><top/><bottom/><diagonal/></border>");
    intern(cellXfs_, xfIndex_, "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>");
}

std::size_t StyleTable::intern(std::vector<std::string>& list, std::map<std::string, std::size_t>& index,
                               std::string entry)
{
    // A repeated entry keeps its first index and is not listed again.
    auto [it, inserted] = index.emplace(entry, list.size());
    if (inserted)
        list.push_back(std::move(entry));
    return it->second;
}

namespace {

template <typename T>
void appendValue(std::string& key, const T& value)
{
    // Appends the value's sizeof bytes as they lie in memory.
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The key holds alpha, which argb() leaves out; styles that differ only in alpha get two keys, but
// their XML is equal, so intern() gives them one index.
void appendColor(std::string& key, Color c) { key += {char(c.r), char(c.g), char(c.b), char(c.a)}; }

void appendSide(std::string& key, const Stroke* s)
{
    // The presence flag comes first, so a missing side never matches a present one.
    key += s ? '1' : '0';
    if (s) {
        appendValue(key, s->width);
        appendColor(key, s->color);
        appendValue(key, s->style);
    }
}

}  // namespace

std::string styleKey(const CellStyle& style)
{
    std::string key;
    key.reserve(96);
    key += style.font ? '1' : '0';
    if (style.font) {
        const FontSpec& f = *style.font;
        appendValue(key, f.size);
        key += {char(f.bold), char(f.italic), char(f.underline), char(f.strikeout)};
        appendColor(key, f.color);
        // The length keeps the family name from running into the fill bytes that follow.
        appendValue(key, f.family.size());
        key += f.family;
    }
    appendColor(key, style.fill);
    appendSide(key, style.left);
    appendSide(key, style.top);
    appendSide(key, style.right);
    appendSide(key, style.bottom);
    appendValue(key, style.hAlign);
    appendValue(key, style.vAlign);
    key += char(style.wrap);
    appendValue(key, style.textRotation);
    // The number format ends the key, so it needs no length.
    key += style.numberFormat;
    return key;
}

std::size_t StyleTable::cellFormat(const CellStyle& style)
{
    // The placeholder 0 is replaced once the format is built; buildCellFormat() does not touch
    // formatOfStyle_, so the iterator stays valid.
    auto [it, inserted] = formatOfStyle_.try_emplace(styleKey(style), 0);
    if (inserted)
        it->second = buildCellFormat(style);
    return it->second;
}

std::size_t StyleTable::buildCellFormat(const CellStyle& style)
{
    // Index 0 is the constructor's default font, used when the style has none.
    std::size_t fontId = 0;
    if (style.font) {
        const FontSpec& f = *style.font;
        std::string font = "<font>";
        if (f.bold)
            font += "<b/>";
        if (f.italic)
            font += "<i/>";
        if (f.strikeout)
            font += "<strike/>";
        if (f.underline)
            font += "<u/>";
        font += "<sz val=\"" + number(f.size) + "\"/><color rgb=\"" + argb(f.color) + "\"/><name val=\"" +
                escapeXml(f.family) + "\"/></font>";
        fontId = intern(fonts_, fontIndex_, std::move(font));
    }

    std::size_t fillId = 0;
    // A fill of none keeps fill 0; any other fill becomes a solid pattern in that color.
    if (!style.fill.isNone())
        fillId = intern(fills_, fillIndex_,
                        "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"" + argb(style.fill) +
                            "\"/><bgColor indexed=\"64\"/></patternFill></fill>");

    std::size_t borderId = 0;
    // A style with no border side uses the constructor's empty border, index 0.
    if (style.left || style.right || style.top || style.bottom)
        borderId = intern(borders_, borderIndex_,
                          "<border>" + side("left", style.left) + side("right", style.right) +
                              side("top", style.top) + side("bottom", style.bottom) + "<diagonal/></border>");

    int numFmtId = 0;
    if (!style.numberFormat.empty()) {
        // The first new code gets 164 and the next 165; a code seen before keeps its id.
        auto [it, inserted] = numberFormats_.emplace(style.numberFormat, 164 + int(numberFormats_.size()));
        numFmtId = it->second;
    }

    std::string xf = "<xf numFmtId=\"" + std::to_string(numFmtId) + "\" fontId=\"" + std::to_string(fontId) +
                     "\" fillId=\"" + std::to_string(fillId) + "\" borderId=\"" + std::to_string(borderId) +
                     "\" xfId=\"0\"";
    // Apply flags are written only for non-default parts, while alignment is written for every
    // format.
    if (numFmtId)
        xf += " applyNumberFormat=\"1\"";
    if (fontId)
        xf += " applyFont=\"1\"";
    if (fillId)
        xf += " applyFill=\"1\"";
    if (borderId)
        xf += " applyBorder=\"1\"";
    xf += " applyAlignment=\"1\"><alignment horizontal=\"";
    xf += horizontal(style.hAlign);
    xf += "\" vertical=\"";
    xf += vertical(style.vAlign);
    xf += "\"";
    if (style.wrap)
        xf += " wrapText=\"1\"";
    if (style.textRotation)
        xf += " textRotation=\"" + std::to_string(style.textRotation) + "\"";
    xf += "/></xf>";
    return intern(cellXfs_, xfIndex_, std::move(xf));
}

std::string StyleTable::xml() const
{
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    // No numFmts element is written when no style has a number format.
    if (!numberFormats_.empty()) {
        out += "<numFmts count=\"" + std::to_string(numberFormats_.size()) + "\">";
        for (const auto& [code, id] : numberFormats_)
            out += "<numFmt numFmtId=\"" + std::to_string(id) + "\" formatCode=\"" + escapeXml(code) + "\"/>";
        out += "</numFmts>";
    }
    auto list = [&out](const char* name, const std::vector<std::string>& entries) {
        out += std::string("<") + name + " count=\"" + std::to_string(entries.size()) + "\">";
        for (const auto& e : entries)
            out += e;
        out += std::string("</") + name + ">";
    };
    list("fonts", fonts_);
    list("fills", fills_);
    list("borders", borders_);
    // This is the single cell style format that every cellXfs entry names with xfId 0.
    out +=
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
        "borderId=\"0\"/></cellStyleXfs>";
    list("cellXfs", cellXfs_);
    out +=
        "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>"
        "</cellStyles></styleSheet>";
    return out;
}

}  // namespace pt::engine::xlsx
