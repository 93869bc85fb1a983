/*
 * Renders one picture or barcode item as a PNG. The item is moved to the corner of a page exactly
 * its own size with no margins, and that page is painted by the raster page painter at kImageDpi.
 * isDrawing picks the items that take this path instead of becoming cells.
 */
#include "engine/export/xlsx/item_image.h"

#include "engine/export/jpeg/surface_png.h"

#include <cairo.h>

namespace pt::engine::xlsx {

namespace {

constexpr double kImageDpi = 192;

void shift(Point& p, double dx, double dy) { p.x += dx, p.y += dy; }
void shift(Rect& r, double dx, double dy) { r.x += dx, r.y += dy; }

// A text line moves by its baseline, its left edge and each glyph's position, so a barcode's
// caption keeps its place within the box.
void shift(std::vector<TextLine>& lines, double dx, double dy)
{
    for (TextLine& line : lines) {
        line.baseline += dy;
        line.left += dx;
        for (GlyphRun& run : line.runs)
            for (Glyph& glyph : run.glyphs)
                glyph.x += dx, glyph.y += dy;
    }
}

// The item with its box at the corner of a paper of its own size.
PreparedItem atOrigin(const PreparedItem& item)
{
    PreparedItem moved = item;
    // Subtracting the box's origin puts the box at (0, 0). The picture placement and all barcode
    // geometry move by the same amount, so their positions relative to the box are kept.
    const double dx = -item.box.x, dy = -item.box.y;
    shift(moved.box, dx, dy);
    if (auto* picture = std::get_if<PictureContent>(&moved.content)) {
        shift(picture->placement, dx, dy);
    } else if (auto* code = std::get_if<BarcodeContent>(&moved.content)) {
        for (Rect& bar : code->bars)
            shift(bar, dx, dy);
        for (Hexagon& h : code->hexagons)
            shift(h.center, dx, dy);
        for (Ring& r : code->rings)
            shift(r.center, dx, dy);
        shift(code->textLines, dx, dy);
    }
    return moved;
}

}  // namespace

bool isDrawing(const PreparedItem& item)
{
    // Watermarks and boxes of zero or negative size never become drawings. A picture counts only
    // when it holds an image.
    if (item.watermark || item.box.w <= 0 || item.box.h <= 0)
        return false;
    if (const auto* picture = std::get_if<PictureContent>(&item.content))
        return picture->picture != nullptr;
    return item.is<BarcodeContent>();
}

std::string ItemImages::png(const PreparedItem& item)
{
    PreparedPage page;
    // Paper sizes are in millimetres, so the box's pixel size is converted back and the painted
    // page covers exactly the box.
    page.paperWidth = item.box.w / kPxPerMm;
    page.paperHeight = item.box.h / kPxPerMm;
    page.leftMargin = page.topMargin = page.rightMargin = page.bottomMargin = 0;
    page.items.push_back(atOrigin(item));
    const raster::Surface surface = painter_.paint(page, kImageDpi);
    return raster::pngOfSurface(surface.get());
}

}  // namespace pt::engine::xlsx
