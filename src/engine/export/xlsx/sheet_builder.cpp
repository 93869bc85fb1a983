/*
 * Lays the report's pages out on worksheet cells in two phases. addPage gathers column edges
 * shared by every page and row edges for each page. It packs each text item and each straight line
 * into a compact record stream, with edges, strokes, styles and texts numbered once, and sends
 * drawings straight to the drawing list. finish fixes the column grid and then handles each page
 * in turn: it unpacks the records, places items into cells with merges and overlap handling, turns
 * lines into borders, and streams rows into deflated sheet parts. It starts a new sheet when a
 * page would pass the row limit. Shared strings are numbered on first use during finish, and
 * takeSharedStrings writes them out.
 */
#include "engine/export/xlsx/sheet_builder.h"

#include "base/markup.h"
#include "engine/export/xlsx/cell_text.h"
#include "engine/export/xlsx/page_setup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace pt::engine::xlsx {

namespace {

constexpr double kEdgeTolerance = 2.0;  // px: edges closer than this share a grid line
// A column width counts widths of the default font's digit: 7 px where the sheet was
// made for (Calibri 11), up to 7.43 px in readers that stand in another face for it.
constexpr double kDigitWidth = 7.0;
constexpr double kWidestDigitWidth = 7.43;

// Sheet rotation: 1..90 turns text up (counter-clockwise), 91..180 down.
int sheetRotation(double degrees)
{
    // The angle is first brought into [0, 360): -30 becomes 330.
    double r = std::fmod(std::fmod(degrees, 360.0) + 360.0, 360.0);
    if (r > 0 && r <= 90)
        return int(std::lround(r));
    // For example, 330 becomes 90 + 30 = 120, text turned down by 30 degrees, while 45 stays 45.
    // An angle of 0, or one strictly between 90 and 270, gives no rotation.
    if (r >= 270)
        return 90 + int(std::lround(360 - r));
    return 0;
}

std::string formatNumber(double v)
{
    // A non-finite value is written as 0, so no "inf" or "nan" reaches the XML.
    if (!std::isfinite(v))
        v = 0;
    char buffer[32];
    // "%.15g" writes up to 15 significant digits.
    std::snprintf(buffer, sizeof buffer, "%.15g", v);
    return buffer;
}

// Text inside a header or footer, where "&" starts a code and "&&" stands for itself.
std::string headerFooterText(const std::string& text)
{
    // For example, "A&B" becomes "A&&B".
    std::string out;
    for (char c : text) {
        out.push_back(c);
        if (c == '&')
            out.push_back('&');
    }
    return out;
}

// Text makes the grid. The watermark reaching above the page would only add rows and
// columns nothing is written in: it is printed in the page header instead.
bool shapesGrid(const PreparedItem& item) { return item.is<TextContent>() && !item.watermark; }

constexpr double kStraight = 0.5;  // px a line may lean and still run along a cell edge

// Lines that run along the grid become borders; a slanted one has no cell form.
std::optional<bool> lineIsHorizontal(const PreparedItem& item)
{
    if (!item.is<LineContent>() || item.watermark)
        return std::nullopt;
    const LineContent& line = item.as<LineContent>();
    const double dx = std::abs(line.to.x - line.from.x), dy = std::abs(line.to.y - line.from.y);
    // A line counts as horizontal when it rises at most half a pixel and runs further than that. A
    // line that is short in both directions gets no border.
    if (dy <= kStraight && dx > kStraight)
        return true;
    if (dx <= kStraight && dy > kStraight)
        return false;
    return std::nullopt;
}

// A cell has a value when it carries text or a number; frames and fills have neither.
bool hasValue(const TextContent& text) { return !text.text.empty() || text.number; }

// A sheet number holds no infinity or NaN: such a value is shown as its text.
bool isSheetNumber(const TextContent& text) { return text.number && std::isfinite(*text.number); }

}  // namespace

void SheetBuilder::addPage(const PreparedPage& page)
{
    // Only the first page's paper and margins are kept, and they set the print setup of every
    // sheet. The page's items are not copied.
    if (!firstPage_) {
        PreparedPage& first = firstPage_.emplace();
        first.paperWidth = page.paperWidth;
        first.paperHeight = page.paperHeight;
        first.leftMargin = page.leftMargin;
        first.topMargin = page.topMargin;
        first.rightMargin = page.rightMargin;
        first.bottomMargin = page.bottomMargin;
        first.landscape = page.landscape;
    }
    // One column grid for the whole sheet: it holds every page. The grid starts at the
    // printable area; the sheet's own page margins stand for the paper's.
    columns_.addEdge(page.leftMargin * kPxPerMm);
    // Each page gets its own rows, which are appended after those of earlier pages.
    Axis rows;
    rows.addEdge(page.topMargin * kPxPerMm);
    for (const auto& item : page.items) {
        if (shapesGrid(item)) {
            columns_.addEdge(item.box.x);
            columns_.addEdge(item.box.right());
            rows.addEdge(item.box.y);
            rows.addEdge(item.box.bottom());
        } else if (isDrawing(item)) {
            // A picture's corners are cell corners: it stays in place whatever the
            // columns and rows around it do.
            columns_.addEdge(item.box.x);
            columns_.addEdge(item.box.right());
            rows.addEdge(item.box.y);
            rows.addEdge(item.box.bottom());
        } else if (lineIsHorizontal(item)) {
            const LineContent& line = item.as<LineContent>();
            columns_.addEdge(line.from.x);
            columns_.addEdge(line.to.x);
            rows.addEdge(line.from.y);
            rows.addEdge(line.to.y);
        }
    }
    // Edges closer than kEdgeTolerance are merged before the row count is used.
    rows.finish(kEdgeTolerance);
    // A page with no grid-shaping items has only its top edge. The bottom of its printable area
    // then gives it one row.
    if (rows.edgeCount() < 2)
        rows.addEdge(page.heightPx() - page.bottomMargin * kPxPerMm), rows.finish(kEdgeTolerance);

    const std::size_t rowOffset = rowHeights_.size();
    // The page's records start at the stream's current end. recordItem and recordLine fill in the
    // two counts, and rowOffset is the row index of the page's first row across all pages.
    pages_.push_back({items_.end(), 0, 0, rowOffset});
    // Items with a value first, so a box drawn behind them (a frame, a fill) cannot take
    // their cells; it keeps the cells left free.
    for (const bool withValue : {true, false})
        for (const auto& item : page.items) {
            if (!item.is<TextContent>())
                continue;
            const auto& text = item.as<TextContent>();
            // The first non-empty watermark text, seen in the value pass, becomes the page header.
            // Watermarks never become cells.
            if (item.watermark) {
                if (withValue && !headerText_ && !text.text.empty())
                    headerText_ = text.text;
                continue;
            }
            if (hasValue(text) == withValue)
                recordItem(item, text, rows, rowOffset, withValue);
        }
    // Lines are recorded after every text item of the page, because unpackItems reads the text
    // records first and the lines after them. Drawings go to the drawing list, not to the record
    // stream.
    for (const auto& item : page.items) {
        if (const auto horizontal = lineIsHorizontal(item))
            recordLine(item.as<LineContent>(), *horizontal, rows);
        else if (isDrawing(item))
            recordDrawing(item, rows, rowOffset);
    }
    // A page with n row edges adds n - 1 row heights.
    for (std::size_t r = 0; r + 1 < rows.edgeCount(); ++r)
        rowHeights_.push_back(rows.span(r));
}

void SheetBuilder::recordLine(const LineContent& line, bool horizontal, const Axis& rows)
{
    LineRecord record;
    record.horizontal = horizontal;
    if (horizontal) {
        // A horizontal line keeps its row edge index and its numbered x edges, ordered left to
        // right.
        record.at = static_cast<std::uint32_t>(rows.nearest(line.from.y));
        record.from = xEdge(std::min(line.from.x, line.to.x));
        record.to = xEdge(std::max(line.from.x, line.to.x));
    } else {
        // A vertical line keeps its numbered x edge and its row edge indices, ordered top to
        // bottom.
        record.at = xEdge(line.from.x);
        record.from = static_cast<std::uint32_t>(rows.nearest(std::min(line.from.y, line.to.y)));
        record.to = static_cast<std::uint32_t>(rows.nearest(std::max(line.from.y, line.to.y)));
    }
    record.stroke = strokeNumber(line.stroke);
    // Flag 4 marks a line; its values follow in the item layout's first places.
    items_.append({4 | std::uint64_t(horizontal) << 3, record.at, record.from, record.to, record.stroke});
    ++pages_.back().itemCount;
    ++pages_.back().lineCount;
}

void SheetBuilder::recordDrawing(const PreparedItem& item, const Axis& rows, std::size_t rowOffset)
{
    // The painter is created only when the first drawing appears.
    if (!itemImages_)
        itemImages_ = std::make_unique<ItemImages>();
    DrawingAnchor anchor;
    anchor.page = pages_.size() - 1;
    anchor.left = item.box.x;
    anchor.right = item.box.right();
    anchor.height = item.box.h;
    const std::size_t top = rows.spanAt(item.box.y), bottom = rows.spanAt(item.box.bottom());
    anchor.topRow = rowOffset + top;
    // The offsets are measured from the top edge of the row span that holds each box edge, and
    // clamped at 0.
    anchor.topOffset = std::max(item.box.y - rows.edge(top), 0.0);
    anchor.bottomRow = rowOffset + bottom;
    anchor.bottomOffset = std::max(item.box.bottom() - rows.edge(bottom), 0.0);
    if (const auto* picture = std::get_if<PictureContent>(&item.content))
        anchor.description = picture->altText.empty() ? item.name : picture->altText;
    else if (const auto* code = std::get_if<BarcodeContent>(&item.content))
        anchor.description = code->symbology + (code->symbology.empty() ? "" : ": ") + code->data;
    if (const auto* picture = std::get_if<PictureContent>(&item.content)) {
        const Rect& p = picture->placement;
        // The same image, at the same box size and with the same placement inside the box, paints
        // the same PNG, so repeated pictures share one image.
        const PictureKey key{picture->picture.get(), item.box.w, item.box.h, p.x - item.box.x,
                             p.y - item.box.y,       p.w,        p.h};
        // The image index is rendered and stored only when the key is new.
        auto [known, added] = pictureImages_.try_emplace(key, picture->picture, 0);
        if (added)
            known->second.second = drawings_.addImage(itemImages_->png(item));
        anchor.image = known->second.second;
    } else {
        // Barcodes are rendered once per item, with no sharing.
        anchor.image = drawings_.addImage(itemImages_->png(item));
    }
    drawings_.add(std::move(anchor));
}

std::uint32_t SheetBuilder::strokeNumber(const Stroke& stroke)
{
    std::string key;
    // The key is built from the width's bytes followed by the colour and style bytes, so equal
    // strokes get one index.
    key.append(reinterpret_cast<const char*>(&stroke.width), sizeof stroke.width);
    key += {char(stroke.color.r), char(stroke.color.g), char(stroke.color.b), char(stroke.style)};
    const auto [it, inserted] = strokeIndex_.try_emplace(key, static_cast<std::uint32_t>(strokes_.size()));
    if (inserted)
        strokes_.push_back(stroke);
    return it->second;
}

void SheetBuilder::recordItem(const PreparedItem& item, const TextContent& text, const Axis& rows,
                              std::size_t rowOffset, bool withValue)
{
    ItemRecord record;
    record.left = xEdge(item.box.x);
    record.right = xEdge(item.box.right());
    // Rows come from the nearest edges, and the last row is the one above the bottom edge: a box
    // from edge 2 to edge 5 covers rows 2 to 4. A box whose edges meet at one row edge keeps just
    // its first row.
    std::size_t first = rows.nearest(item.box.y) + rowOffset;
    std::size_t last = rows.nearest(item.box.bottom()) + rowOffset;
    record.firstRow = static_cast<std::uint32_t>(first);
    record.lastRow = static_cast<std::uint32_t>(last > first ? last - 1 : first);
    record.withValue = withValue;
    record.isNumber = isSheetNumber(text);
    record.style = itemStyle(item, text, record.isNumber);
    if (record.isNumber) {
        // For a number, record.text indexes numbers_. The number's shown text is appended to
        // numberTexts_, and its start offset is recorded.
        record.text = static_cast<std::uint32_t>(numbers_.size());
        numbers_.push_back(*text.number);
        numberTextStarts_.push_back(static_cast<std::uint32_t>(numberTexts_.size()));
        numberTexts_ += text.text;
    } else if (!text.text.empty()) {
        // Non-number text is numbered once. An empty text leaves record.text at its initial value.
        record.text = textNumber(text.text);
    }
    // Rows counted from the page's first, the text index shifted so that none is 0.
    items_.append({std::uint64_t(record.withValue) | std::uint64_t(record.isNumber) << 1, record.left,
                   record.right, record.firstRow - rowOffset, record.lastRow - record.firstRow, record.style,
                   record.text == kNoText ? 0 : std::uint64_t(record.text) + 1});
    ++pages_.back().itemCount;
}

// Item edges repeat on every row: an item keeps the index of its edge's value.
std::uint32_t SheetBuilder::xEdge(double x)
{
    // Exact x values are numbered and not yet snapped to columns, because later pages still add
    // column edges. drawLines and placePage snap them once the grid is final.
    const auto [it, inserted] = xEdgeIndex_.try_emplace(x, static_cast<std::uint32_t>(xEdges_.size()));
    if (inserted)
        xEdges_.push_back(x);
    return it->second;
}

std::uint32_t SheetBuilder::textNumber(std::string_view text)
{
    if (const auto it = textIndex_.find(text); it != textIndex_.end())
        return it->second;
    const auto number = static_cast<std::uint32_t>(texts_.size());
    // texts_ keeps the view returned by textBytes_.add, and the index is keyed by that stored
    // view, not by the caller's text.
    textIndex_.emplace(texts_.emplace_back(textBytes_.add(text)), number);
    return number;
}

std::uint32_t SheetBuilder::itemStyle(const PreparedItem& item, const TextContent& text, bool isNumber)
{
    CellStyle base;
    base.font = &text.font;
    base.fill = item.fill;
    base.hAlign = text.hAlign;
    base.vAlign = text.vAlign;
    // A newline also turns on wrapping, so that line breaks show in the cell.
    base.wrap = text.wordWrap || text.text.find('\n') != std::string::npos;
    base.textRotation = sheetRotation(text.rotation);
    if (isNumber)
        base.numberFormat = text.numberFormat;
    // The key holds every side the frame may give a cell.
    CellStyle framed = base;
    const Frame& f = item.frame;
    framed.left = f.left ? &f.leftLine : nullptr;
    framed.top = f.top ? &f.topLine : nullptr;
    framed.right = f.right ? &f.rightLine : nullptr;
    framed.bottom = f.bottom ? &f.bottomLine : nullptr;
    // The key covers the frame sides, but the stored base has none. place adds the sides per cell,
    // only at the edges of the item's range.
    auto [it, inserted] =
        itemStyleIndex_.try_emplace(styleKey(framed), static_cast<std::uint32_t>(itemStyles_.size()));
    if (inserted) {
        ItemStyle& style = itemStyles_.emplace_back();
        // The style holds its own copies of the font and frame lines, and base.font is pointed at
        // the copy, so the stored style relies on no page data.
        style.font = text.font;
        style.frame.left = f.left;
        style.frame.top = f.top;
        style.frame.right = f.right;
        style.frame.bottom = f.bottom;
        style.frame.leftLine = f.leftLine;
        style.frame.topLine = f.topLine;
        style.frame.rightLine = f.rightLine;
        style.frame.bottomLine = f.bottomLine;
        style.base = base;
        style.base.font = &style.font;
    }
    return it->second;
}

std::string SheetBuilder::shownText(const ItemRecord& item) const
{
    if (item.isNumber) {
        // Number texts share one string: entry n runs from its start offset to the next entry's
        // start, or to the end for the last entry.
        const std::size_t start = numberTextStarts_[item.text];
        const std::size_t end =
            item.text + 1 < numberTextStarts_.size() ? numberTextStarts_[item.text + 1] : numberTexts_.size();
        return numberTexts_.substr(start, end - start);
    }
    return item.text == kNoText ? std::string() : std::string(texts_[item.text]);
}

void SheetBuilder::finish()
{
    // The columns are fixed only now that every page has added its edges. The limit keeps columns
    // free past the grid for the pieces of over-long texts.
    columns_.finish(kEdgeTolerance);
    columns_.limit(columnEdgeLimit());
    // These indexes serve only while records are made and are cleared here. textIndex_ stays,
    // because joined texts and pieces are still numbered during placement.
    itemStyleIndex_.clear();
    xEdgeIndex_.clear();
    // stringOfText_ maps a text number to its shared-string number plus one, with 0 meaning the
    // text is not yet a shared string.
    stringOfText_.assign(texts_.size(), 0);
    writeHead();
    std::size_t sheetFirstPage = 0;
    for (std::size_t p = 0; p < pages_.size(); ++p) {
        // A page ends where the next page's rows begin; the last page ends at the last row.
        const std::size_t endRow = p + 1 == pages_.size() ? rowHeights_.size() : pages_[p + 1].firstRow;
        // A page that would carry the sheet past rowsPerSheet_ starts a new sheet, unless it is
        // the sheet's first page. An oversized page therefore still gets a sheet to itself.
        if (p > sheetFirstPage && endRow - sheetFirstRow_ > rowsPerSheet_) {
            endSheet(sheetFirstPage, p);
            sheetFirstPage = p;
            sheetFirstRow_ = pages_[p].firstRow;
            writeHead();
        }
        // Placement comes before the borders, because placing writes fresh cells that would wipe
        // any border set earlier.
        unpackItems(pages_[p]);
        placePage();
        drawLines(pages_[p].firstRow, endRow);
        writeRows(pages_[p].firstRow, endRow);
        // The page's rows are written by now, so its cells are dropped before the next page.
        cells_.clear();
        occupied_.clear();
    }
    endSheet(sheetFirstPage, pages_.size());
}

std::size_t SheetBuilder::columnEdgeLimit() const
{
    // The pieces after the first piece of the longest text each need a column past the grid. The
    // count starts at 1, so one column is reserved even when no text is split.
    std::size_t laterPieces = 1;
    for (const std::string_view text : texts_)
        if (text.size() > kMaxCellCharacters)  // UTF-16 units never outnumber UTF-8 bytes
            laterPieces = std::max(laterPieces, cellPieces(text).size() - 1);
    // Grid cells lie left of the last edge's index, which stays empty; the pieces follow.
    return kMaxSheetColumns - std::min(laterPieces, kMaxSheetColumns - 2);
}

void SheetBuilder::endSheet(std::size_t firstPage, std::size_t endPage)
{
    // Continuation pieces still waiting get rows of their own below the last written row, filling
    // each row's free columns, before the sheet is closed.
    while (!waitingPieces_.empty()) {
        piece_ += "<row r=\"" + std::to_string(sheetRows_ + 1) + "\">";
        writeWaitingPieces(sheetRows_++);
        piece_ += "</row>";
        flushPiece();
    }
    // Row numbering starts again for the next sheet.
    sheetRows_ = 0;
    writeTail(firstPage, endPage);
    flushPiece(true);
    // The finished part moves to sheets_, a fresh part takes its place, and merges start over for
    // the next sheet.
    sheet_.finish();
    sheets_.push_back(std::move(sheet_));
    sheet_ = DeflatedPart();
    merges_.clear();
}

void SheetBuilder::flushPiece(bool always)
{
    // Text gathers until it reaches pieceSize_ before it is deflated. `always` pushes out the
    // remainder when the sheet ends.
    if (piece_.empty() || (!always && piece_.size() < pieceSize_))
        return;
    sheet_.append(piece_);
    piece_.clear();
}

void SheetBuilder::unpackItems(const PageRecord& page)
{
    // The text records come first, so their count is the item count less the line count. The
    // reader takes values in the order recordItem and recordLine wrote them.
    pageItems_.resize(page.itemCount - page.lineCount);
    pageLines_.clear();
    RecordStream::Reader reader(items_, page.firstItem);
    // Text items come first, the page's lines after them.
    for (ItemRecord& item : pageItems_) {
        const std::uint64_t flags = reader.next();
        item.withValue = (flags & 1) != 0;
        item.isNumber = (flags & 2) != 0;
        item.left = static_cast<std::uint32_t>(reader.next());
        item.right = static_cast<std::uint32_t>(reader.next());
        // The rows are rebased on the page's first row, and the last row is rebuilt from the
        // stored count.
        item.firstRow = static_cast<std::uint32_t>(page.firstRow + reader.next());
        item.lastRow = static_cast<std::uint32_t>(item.firstRow + reader.next());
        item.style = static_cast<std::uint32_t>(reader.next());
        const std::uint64_t text = reader.next();
        // A stored 0 means no text; any other value is shifted back by one.
        item.text = text == 0 ? kNoText : static_cast<std::uint32_t>(text - 1);
    }
    for (std::size_t n = 0; n < page.lineCount; ++n) {
        LineRecord& line = pageLines_.emplace_back();
        // Only bit 3 of the line's flags is used.
        line.horizontal = (reader.next() & 8) != 0;
        line.at = static_cast<std::uint32_t>(reader.next());
        line.from = static_cast<std::uint32_t>(reader.next());
        line.to = static_cast<std::uint32_t>(reader.next());
        line.stroke = static_cast<std::uint32_t>(reader.next());
    }
}

void SheetBuilder::drawLines(std::size_t firstRow, std::size_t endRow)
{
    auto cellAt = [&](std::size_t row, std::size_t col) -> CellStyle& { return cells_[row][col].style; };
    for (const LineRecord& line : pageLines_) {
        const Stroke* stroke = &strokes_[line.stroke];
        if (line.horizontal) {
            // Along the edge between two rows: the upper row's bottom, or the first
            // row's top at the page's top edge.
            const std::size_t first = columns_.nearest(xEdges_[line.from]);
            const std::size_t last = columns_.nearest(xEdges_[line.to]);
            const std::size_t edge = firstRow + line.at;
            for (std::size_t col = first; col < last; ++col) {
                // The edge is relative to the page, and the border goes on the bottom of the row
                // above it. Only a line at the page's top edge uses the first row's top. For
                // example, at = 3 gives the bottom of row firstRow + 2.
                if (edge > firstRow)
                    cellAt(edge - 1, col).bottom = stroke;
                else if (edge < endRow)
                    cellAt(edge, col).top = stroke;
            }
        } else {
            const std::size_t edge = columns_.nearest(xEdges_[line.at]);
            // The line covers rows from its top edge up to, but not including, its bottom edge,
            // within the page. The border goes on the right of the column left of the edge, or on
            // the left of column 0 at the grid's left edge.
            for (std::size_t row = firstRow + line.from; row < firstRow + line.to && row < endRow; ++row) {
                if (edge > 0)
                    cellAt(row, edge - 1).right = stroke;
                else
                    cellAt(row, edge).left = stroke;
            }
        }
    }
}

void SheetBuilder::placePage()
{
    for (const ItemRecord& item : pageItems_) {
        CellRange range;
        range.firstCol = columns_.nearest(xEdges_[item.left]);
        range.lastCol = columns_.nearest(xEdges_[item.right]);
        // The last column is the one left of the right edge. A box narrower than one column still
        // gets its first column.
        range.lastCol = range.lastCol > range.firstCol ? range.lastCol - 1 : range.firstCol;
        range.firstRow = item.firstRow;
        range.lastRow = item.lastRow;
        if (place(item, range))
            continue;
        // A frame or fill that finds its range partly taken fills only the free cells of the
        // range, without a merge.
        if (!item.withValue) {
            place(item, range, true);
            continue;
        }
        // Overlapping text takes the first free cell of its range, else joins the
        // text already in its first cell: no text of the page is lost.
        if (const auto free = firstFreeCell(range)) {
            place(item, CellRange{free->first, free->second, free->first, free->second});
            continue;
        }
        // Every cell of the range is taken, so the text is added to the range's first cell.
        joinText(range.firstRow, range.firstCol, shownText(item));
    }
}

std::optional<std::pair<std::size_t, std::size_t>> SheetBuilder::firstFreeCell(const CellRange& r) const
{
    for (std::size_t row = r.firstRow; row <= r.lastRow; ++row)
        for (std::size_t col = r.firstCol; col <= r.lastCol; ++col)
            if (!occupied_.count({row, col}))
                return std::pair{row, col};
    return std::nullopt;
}

void SheetBuilder::joinText(std::size_t row, std::size_t col, const std::string& text)
{
    if (text.empty())
        return;
    Cell& cell = cells_[row][col];
    std::string shown;
    // An existing number gets its shown text from its source record, while a text cell is rebuilt
    // from its pieces.
    if (cell.hasValue)
        shown = cell.isNumber ? (cell.source ? shownText(*cell.source) : std::string()) : cellText(cell);
    // Texts are joined on a newline: "A" and "B" become "A\nB".
    shown = shown.empty() ? text : shown + "\n" + text;
    cell.hasValue = true;
    cell.isNumber = false;
    // The joined text is numbered as a new text, so texts_ can grow during finish. This is why
    // stringOfText_ is resized on demand.
    setCellText(cell, textNumber(shown));
}

void SheetBuilder::setCellText(Cell& cell, std::uint32_t text)
{
    // Earlier pieces are dropped, so a cell that is joined again keeps no stale continuation.
    cell.continuation.clear();
    const std::vector<std::string_view> pieces = cellPieces(texts_[text]);
    // A text that fits becomes one shared string. A longer text is split, each piece is numbered
    // on its own, and the first piece goes in the cell while the rest wait for the columns past
    // the grid.
    if (pieces.size() == 1) {
        if (text >= stringOfText_.size())
            stringOfText_.resize(text + 1, 0);
        cell.sharedString = sharedStringOfText(text);
        return;
    }
    cell.sharedString = sharedString(std::string(pieces.front()));
    for (std::size_t i = 1; i < pieces.size(); ++i)
        cell.continuation.push_back(sharedString(std::string(pieces[i])));
}

std::string SheetBuilder::cellText(const Cell& cell) const
{
    // strings_ maps a shared-string number back to its text number.
    std::string text(texts_[strings_[cell.sharedString]]);
    for (const std::size_t piece : cell.continuation)
        text += texts_[strings_[piece]];
    return text;
}

bool SheetBuilder::isFree(const CellRange& r) const
{
    for (std::size_t row = r.firstRow; row <= r.lastRow; ++row)
        for (std::size_t col = r.firstCol; col <= r.lastCol; ++col)
            if (occupied_.count({row, col}))
                return false;
    return true;
}

bool SheetBuilder::place(const ItemRecord& item, CellRange range, bool freeCellsOnly)
{
    // With freeCellsOnly the check is skipped, and only the free cells below are filled.
    if (!freeCellsOnly && !isFree(range))
        return false;

    const ItemStyle& itemStyle = itemStyles_[item.style];
    for (std::size_t row = range.firstRow; row <= range.lastRow; ++row)
        for (std::size_t col = range.firstCol; col <= range.lastCol; ++col) {
            if (freeCellsOnly && occupied_.count({row, col}))
                continue;
            // Frame sides go only on the range's outer cells, so a merged block shows a single
            // frame.
            CellStyle style = itemStyle.base;
            const Frame& f = itemStyle.frame;
            if (f.left && col == range.firstCol)
                style.left = &f.leftLine;
            if (f.right && col == range.lastCol)
                style.right = &f.rightLine;
            if (f.top && row == range.firstRow)
                style.top = &f.topLine;
            if (f.bottom && row == range.lastRow)
                style.bottom = &f.bottomLine;
            Cell cell;
            cell.style = style;
            cells_[row][col] = cell;
            occupied_.insert({row, col});
        }

    if (freeCellsOnly)
        return true;  // only an item without a value comes here: no value, no merge
    Cell& first = cells_[range.firstRow][range.firstCol];
    // source lets joinText recover a number's shown text. It points into pageItems_, which stays
    // unchanged until the next page is unpacked, and cells_ is cleared before that.
    first.source = &item;
    if (item.isNumber) {
        first.hasValue = first.isNumber = true;
        // For a number item, text indexes numbers_.
        first.number = numbers_[item.text];
    } else if (item.text != kNoText) {
        first.hasValue = true;
        setCellText(first, item.text);
    }
    // Merges hold rows counted across all pages, and writeTail makes them relative to the sheet.
    if (!range.single())
        merges_.push_back(
            {static_cast<std::uint32_t>(range.firstRow), static_cast<std::uint32_t>(range.firstCol),
             static_cast<std::uint32_t>(range.lastRow), static_cast<std::uint32_t>(range.lastCol)});
    return true;
}

// Equal texts share one entry: a joined text may equal a text of another cell.
std::size_t SheetBuilder::sharedString(const std::string& text)
{
    // Equal texts get one text number and then one shared string.
    const std::uint32_t number = textNumber(text);
    if (number >= stringOfText_.size())
        stringOfText_.resize(number + 1, 0);
    return sharedStringOfText(number);
}

std::size_t SheetBuilder::sharedStringOfText(std::uint32_t text)
{
    // A stored 0 means the text is not yet a shared string. The first text shared stores 1 and
    // returns 0.
    std::uint32_t& known = stringOfText_[text];
    if (known == 0) {
        strings_.push_back(text);
        known = static_cast<std::uint32_t>(strings_.size());
    }
    return known - 1;
}

void SheetBuilder::writeHead()
{
    piece_ =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<sheetPr><pageSetUpPr fitToPage=\"0\"/></sheetPr>"
        "<sheetViews><sheetView workbookViewId=\"0\" showGridLines=\"0\"/></sheetViews>"
        "<sheetFormatPr defaultRowHeight=\"15\"/>";

    // Each column span gets its own col element with a custom width.
    if (columns_.edgeCount() > 1) {
        piece_ += "<cols>";
        for (std::size_t c = 0; c + 1 < columns_.edgeCount(); ++c) {
            // Rounded up: a reader draws the column at least as wide as the page has it,
            // and a sliver of a spacer column never becomes 0, which reads as "default".
            const double width = std::max(std::ceil(columns_.span(c) / kDigitWidth * 100) / 100, 0.01);
            piece_ += "<col min=\"" + std::to_string(c + 1) + "\" max=\"" + std::to_string(c + 1) +
                      "\" width=\"" + formatNumber(width) + "\" customWidth=\"1\"/>";
        }
        piece_ += "</cols>";
    }
    piece_ += "<sheetData>";
}

void SheetBuilder::writeRows(std::size_t firstRow, std::size_t endRow)
{
    for (std::size_t r = firstRow; r < endRow; ++r) {
        // Row heights are written in points rounded to hundredths.
        double points = std::round(rowHeights_[r] * kPtPerPx * 100) / 100;
        // Sheet rows are numbered from 1 on each sheet.
        const std::size_t sheetRow = r - sheetFirstRow_;
        piece_ += "<row r=\"" + std::to_string(sheetRow + 1) + "\" ht=\"" + formatNumber(points) +
                  "\" customHeight=\"1\">";
        auto row = cells_.find(r);
        if (row != cells_.end()) {
            for (const auto& [col, cell] : row->second) {
                piece_ += "<c r=\"" + cellReference(sheetRow, col) + "\" s=\"" +
                          std::to_string(styles_.cellFormat(cell.style)) + "\"";
                if (!cell.hasValue)
                    piece_ += "/>";
                else if (cell.isNumber)
                    piece_ += "><v>" + formatNumber(cell.number) + "</v></c>";
                else
                    piece_ += " t=\"s\"><v>" + std::to_string(cell.sharedString) + "</v></c>";
            }
            // Continuation pieces of this row's cells are queued after the row's cells and written
            // into the same row's columns past the grid. Pieces that do not fit spill into later
            // rows.
            for (const auto& [col, cell] : row->second)
                waitingPieces_.insert(waitingPieces_.end(), cell.continuation.begin(),
                                      cell.continuation.end());
        }
        // This also writes any pieces left over from earlier rows.
        writeWaitingPieces(sheetRow);
        // endSheet numbers its extra rows after the rows counted here.
        sheetRows_ = sheetRow + 1;
        piece_ += "</row>";
        flushPiece();
    }
}

void SheetBuilder::writeWaitingPieces(std::size_t sheetRow)
{
    // Every grid cell lies left of the last column edge's index.
    for (std::size_t col = columns_.edgeCount(); col < kMaxSheetColumns && !waitingPieces_.empty(); ++col) {
        piece_ += "<c r=\"" + cellReference(sheetRow, col) + "\" t=\"s\"><v>" +
                  std::to_string(waitingPieces_.front()) + "</v></c>";
        waitingPieces_.pop_front();
    }
}

void SheetBuilder::writeTail(std::size_t firstPage, std::size_t endPage)
{
    piece_ += "</sheetData>";
    if (!merges_.empty()) {
        piece_ += "<mergeCells count=\"" + std::to_string(merges_.size()) + "\">";
        for (const auto& m : merges_) {
            piece_ += "<mergeCell ref=\"" + cellReference(m.firstRow - sheetFirstRow_, m.firstCol) + ":" +
                      cellReference(m.lastRow - sheetFirstRow_, m.lastCol) + "\"/>";
            flushPiece();
        }
        piece_ += "</mergeCells>";
    }

    // Every sheet uses the first page's print setup; without any page, a default page is used.
    const PreparedPage page = firstPage_ ? *firstPage_ : PreparedPage{};
    // The grid as wide as the widest reader draws it fits the printable width; a scale
    // rather than fitting to one page wide, which would drop the page breaks.
    double gridWidth = 0;
    for (std::size_t c = 0; c + 1 < columns_.edgeCount(); ++c)
        gridWidth += columns_.span(c);
    // The grid is widened by the widest-digit ratio, so it fits even where the font draws wider. A
    // 1000 px grid counts as 1061.43 px.
    piece_ += pageSetupXml(page, fitScale(page, gridWidth * kWidestDigitWidth / kDigitWidth));
    if (headerText_)
        piece_ += "<headerFooter><oddHeader>&amp;C" + escapeXml(headerFooterText(*headerText_)) +
                  "</oddHeader></headerFooter>";
    if (endPage - firstPage > 1) {
        // Sheets of one page get no breaks; otherwise there is one break fewer than the sheet's
        // pages.
        const std::string count = std::to_string(endPage - firstPage - 1);
        piece_ += "<rowBreaks count=\"" + count + "\" manualBreakCount=\"" + count + "\">";
        // A break after the last row of every page of the sheet but its final one.
        for (std::size_t p = firstPage + 1; p < endPage; ++p) {
            // The id is the number of sheet rows above the page, which is also the 1-based number
            // of the previous page's last row.
            piece_ += "<brk id=\"" + std::to_string(pages_[p].firstRow - sheetFirstRow_) +
                      "\" max=\"16383\" man=\"1\"/>";
            flushPiece();
        }
        piece_ += "</rowBreaks>";
    }
    // The drawing part covers this sheet's pages, with rows made relative to the sheet. It is kept
    // even when empty, so drawingParts_ stays one to one with sheets_, while the sheet refers to
    // it only when it has content.
    SheetDrawings::Part drawing = drawings_.part(firstPage, endPage, sheetFirstRow_, columns_);
    if (!drawing.xml.empty())
        piece_ += "<drawing r:id=\"rId1\"/>";
    drawingParts_.push_back(std::move(drawing));
    piece_ += "</worksheet>";
}

DeflatedPart SheetBuilder::takeSharedStrings()
{
    DeflatedPart part;
    // count and uniqueCount are equal because each shared string is a distinct text.
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"" +
        std::to_string(strings_.size()) + "\" uniqueCount=\"" + std::to_string(strings_.size()) + "\">";
    for (const std::uint32_t text : strings_) {
        out += "<si><t xml:space=\"preserve\">";
        out += escapeXml(texts_[text]);
        out += "</t></si>";
        // The XML is deflated in chunks of about pieceSize_, so the whole table never sits in
        // memory as text.
        if (out.size() >= pieceSize_) {
            part.append(out);
            out.clear();
        }
    }
    out += "</sst>";
    part.append(out);
    part.finish();
    return part;
}

}  // namespace pt::engine::xlsx
