/*
 * Estimates a prepared page's memory by adding, for each container, its capacity times the size of
 * its element type, plus the capacity of each string. It walks the page's items, their text or
 * barcode lines, the glyph runs within those lines, and the outline entries. Capacity rather than
 * size is counted because reserved slots are held too. For a picture only the alt text counts, and
 * other content kinds add nothing beyond the item itself.
 */
#include "report/page_memory.h"

#include <variant>

namespace pt::report {

namespace {

std::size_t linesBytes(const std::vector<engine::TextLine>& lines)
{
    // The vector's own slots, including reserved but unused ones; each line's text and runs are
    // added below.
    std::size_t bytes = lines.capacity() * sizeof(engine::TextLine);
    for (const engine::TextLine& line : lines) {
        bytes += line.text.capacity() + line.runs.capacity() * sizeof(engine::GlyphRun);
        for (const engine::GlyphRun& run : line.runs)
            bytes += run.glyphs.capacity() * sizeof(engine::Glyph) + run.clusterText.capacity();
    }
    return bytes;
}

std::size_t contentBytes(const engine::ItemContent& content)
{
    if (const auto* text = std::get_if<engine::TextContent>(&content))
        return text->text.capacity() + text->numberFormat.capacity() + linesBytes(text->lines);
    if (const auto* barcode = std::get_if<engine::BarcodeContent>(&content))
        return barcode->bars.capacity() * sizeof(engine::Rect) + barcode->data.capacity() +
               linesBytes(barcode->textLines);
    if (const auto* picture = std::get_if<engine::PictureContent>(&content))
        return picture->altText.capacity();
    // Content of any other kind adds nothing beyond the item's own size.
    return 0;
}

}  // namespace

std::size_t pageBytes(const engine::PreparedPage& page)
{
    // The page object itself is counted once, then the item and outline arrays by capacity.
    std::size_t bytes = sizeof(engine::PreparedPage) + page.items.capacity() * sizeof(engine::PreparedItem) +
                        page.outline.capacity() * sizeof(engine::OutlineEntry);
    for (const engine::PreparedItem& item : page.items)
        bytes += item.name.capacity() + contentBytes(item.content);
    for (const engine::OutlineEntry& entry : page.outline)
        bytes += entry.text.capacity();
    return bytes;
}

}  // namespace pt::report
