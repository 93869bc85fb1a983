/*
 * Writes the drawing part of one sheet from the picture anchors recorded for the whole report, and
 * keeps each distinct image file once. addImage() gives the index an anchor names. part() keeps
 * only the anchors of the sheet's pages and numbers their images as relationships in first-use
 * order. It places each picture by the column spans its edges fall in, with rows counted from the
 * sheet's first row and pixels turned into EMU at 9525 per pixel.
 */
#include "engine/export/xlsx/sheet_drawings.h"

#include "base/markup.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace pt::engine::xlsx {

namespace {

constexpr double kEmuPerPx = 9525;

// Negative sizes become 0 before rounding, and 10 px gives "95250".
std::string emu(double px) { return std::to_string(std::llround(std::max(px, 0.0) * kEmuPerPx)); }

std::string marker(const char* name, std::size_t col, double colOffset, std::size_t row, double rowOffset)
{
    return std::string("<xdr:") + name + "><xdr:col>" + std::to_string(col) + "</xdr:col><xdr:colOff>" +
           emu(colOffset) + "</xdr:colOff><xdr:row>" + std::to_string(row) + "</xdr:row><xdr:rowOff>" +
           emu(rowOffset) + "</xdr:rowOff></xdr:" + name + ">";
}

}  // namespace

std::size_t SheetDrawings::addImage(std::string bytes)
{
    // The key is a copy of the bytes, so moving them into images_ afterwards leaves the map
    // intact; an equal file returns its first index.
    const auto [it, inserted] = imageIndex_.try_emplace(bytes, images_.size());
    if (inserted)
        images_.push_back(std::move(bytes));
    return it->second;
}

SheetDrawings::Part SheetDrawings::part(std::size_t firstPage, std::size_t endPage, std::size_t firstRow,
                                        const Axis& columns) const
{
    Part part;
    std::map<std::size_t, std::size_t> relationOf;  // image -> relationship number
    std::size_t id = 1;
    for (const DrawingAnchor& a : anchors_) {
        if (a.page < firstPage || a.page >= endPage)
            continue;
        // The header is added only at the first anchor of these pages, so a sheet without pictures
        // keeps an empty xml and gets no closing tag.
        if (part.xml.empty())
            part.xml =
                "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
                "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
        // The first distinct image becomes rId1 and used[0]; later anchors of the same image reuse
        // its number.
        auto [rel, added] = relationOf.try_emplace(a.image, part.used.size() + 1);
        if (added)
            part.used.push_back(a.image);
        // spanAt() puts positions outside the grid into the first or last column, and the offset
        // is measured from that column's left edge: with edges 0, 50 and 120, a left of 70 gives
        // column 1 and 20 px, which is 190500 EMU.
        const std::size_t leftCol = columns.spanAt(a.left), rightCol = columns.spanAt(a.right);
        ++id;
        part.xml +=
            "<xdr:twoCellAnchor editAs=\"oneCell\">" +
            marker("from", leftCol, a.left - columns.edge(leftCol), a.topRow - firstRow, a.topOffset) +
            marker("to", rightCol, a.right - columns.edge(rightCol), a.bottomRow - firstRow, a.bottomOffset) +
            "<xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"" + std::to_string(id) + "\" name=\"Picture " +
            std::to_string(id - 1) + "\" descr=\"" + escapeXml(a.description) +
            "\"/><xdr:cNvPicPr><a:picLocks noChangeAspect=\"1\"/></xdr:cNvPicPr></xdr:nvPicPr>"
            "<xdr:blipFill><a:blip r:embed=\"rId" +
            std::to_string(rel->second) +
            "\"/><a:stretch><a:fillRect/></a:stretch></xdr:blipFill>"
            "<xdr:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" +
            emu(a.right - a.left) + "\" cy=\"" + emu(a.height) +
            "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/>"
            "</a:prstGeom></xdr:spPr></xdr:pic><xdr:clientData/></xdr:twoCellAnchor>";
    }
    if (!part.xml.empty())
        part.xml += "</xdr:wsDr>";
    return part;
}

}  // namespace pt::engine::xlsx
