#pragma once
// The worksheet of a report, fed page by page. The column grid holds every page, so the
// cells can be placed only at the end: until then each page leaves compact records of
// its text items (their x edges, resolved rows, a style, a string index or a number)
// and the heights of its rows, never the page itself.

#include "engine/export/xlsx/deflated_part.h"
#include "engine/export/xlsx/item_image.h"
#include "engine/export/xlsx/record_stream.h"
#include "engine/export/xlsx/sheet_drawings.h"
#include "engine/export/xlsx/sheet_grid.h"
#include "engine/export/xlsx/style_table.h"
#include "engine/export/xlsx/text_arena.h"
#include "engine/prepared/prepared_report.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string_view>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace pt::engine::xlsx {

// A text longer than a cell holds (kMaxCellCharacters) keeps all its characters: its
// first piece stays in its cell, the later pieces follow in order on the same row in the
// columns right of every grid column (after one empty column), the pieces of the row's
// cells one after another from left to right.
//
// A sheet holds kMaxSheetColumns columns. The grid leaves room for the longest recorded
// text's later pieces (one column at least) after its empty column; a grid of more edges
// loses its closest-together ones (Axis::limit), and items whose cells then coincide are
// joined like any overlapping items. Pieces that would pass the last column continue, in
// order, in the same columns of the next rows, before those rows' own pieces; after the
// sheet's last row they take rows of their own.
class SheetBuilder {
public:
    // The sheet's text is deflated in pieces of about `pieceSize` bytes as it is written.
    // Pages continue on a further sheet, from its first row, once the next page's rows
    // would not fit into `rowsPerSheet`; a page is never cut (a page of more rows than a
    // sheet holds, some hundred metres of paper, would still take a sheet of its own).
    explicit SheetBuilder(std::size_t pieceSize = 256 * 1024, std::size_t rowsPerSheet = kMaxSheetRows)
        : pieceSize_(pieceSize), rowsPerSheet_(rowsPerSheet)
    {
    }

    void addPage(const PreparedPage& page);

    // Places every page's cells on the finished grid; then the parts below can be taken.
    void finish();
    // The sheets, in order; one at least.
    std::vector<DeflatedPart> takeSheets() { return std::move(sheets_); }
    // The drawing part of each sheet, in order (an empty one for a sheet without
    // pictures), and the image files they name.
    const std::vector<SheetDrawings::Part>& drawingParts() const { return drawingParts_; }
    const std::vector<std::string>& drawingImages() const { return drawings_.images(); }
    DeflatedPart takeSharedStrings();
    std::string stylesXml() const { return styles_.xml(); }

private:
    static constexpr std::uint32_t kNoText = UINT32_MAX;

    // The style of an item's cells before borders are given to the outer cells of its
    // range; equal items share one.
    struct ItemStyle {
        FontSpec font;
        Frame frame;
        CellStyle base;  // its font points at `font`
    };
    // A text item of a page, in placement order: the items with a value come first.
    // Kept for every item of the sheet as indices packed in items_ (some 8 bytes), and
    // unpacked a page at a time.
    struct ItemRecord {
        std::uint32_t left = 0, right = 0;        // box edges: indices in xEdges_
        std::uint32_t firstRow = 0, lastRow = 0;  // sheet rows it spans
        std::uint32_t style = 0;                  // index in itemStyles_
        std::uint32_t text = kNoText;             // string: index in texts_; number: in numbers_
        bool withValue = false;
        bool isNumber = false;
    };
    struct PageRecord {
        RecordStream::Position firstItem;  // where the page's item records begin
        std::size_t itemCount = 0;         // text items, then lines
        std::size_t lineCount = 0;
        std::size_t firstRow = 0;
    };
    // A horizontal or vertical line of a page, drawn as borders along the cell edges it
    // runs on. Horizontal: `at` is a row edge of the page, from/to x edges; vertical: `at`
    // an x edge, from/to row edges of the page.
    struct LineRecord {
        bool horizontal = true;
        std::uint32_t at = 0, from = 0, to = 0;
        std::uint32_t stroke = 0;  // index in strokes_
    };
    struct Cell {
        CellStyle style;
        bool hasValue = false;
        bool isNumber = false;
        double number = 0;
        std::size_t sharedString = 0;
        // A text beyond a cell's limit: the shared strings of its later pieces.
        std::vector<std::size_t> continuation;
        const ItemRecord* source = nullptr;  // the item whose value it shows
    };

    // Gathered page by page.
    Axis columns_;
    std::vector<double> rowHeights_;
    std::vector<PageRecord> pages_;
    RecordStream items_;
    std::vector<ItemRecord> pageItems_;  // of the page being placed
    std::vector<LineRecord> pageLines_;
    std::deque<Stroke> strokes_;
    std::unordered_map<std::string, std::uint32_t> strokeIndex_;
    std::deque<ItemStyle> itemStyles_;
    std::unordered_map<std::string, std::uint32_t> itemStyleIndex_;
    TextArena textBytes_;
    std::deque<std::string_view> texts_;  // distinct texts of string cells, then joined ones
    std::unordered_map<std::string_view, std::uint32_t> textIndex_;  // views of texts_
    std::vector<double> xEdges_;                                     // distinct x edges of items
    std::unordered_map<double, std::uint32_t> xEdgeIndex_;
    std::deque<double> numbers_;
    std::deque<std::uint32_t> numberTextStarts_;  // where each number's shown text starts
    std::string numberTexts_;                     // the shown texts of numbers, one after another
    std::optional<std::string> headerText_;       // the watermark, printed on every page
    std::optional<PreparedPage> firstPage_;       // its paper and margins, without items

    // Made at the end.
    std::map<std::size_t, std::map<std::size_t, Cell>> cells_;  // of the page being placed
    std::set<std::pair<std::size_t, std::size_t>> occupied_;
    struct Merge {
        std::uint32_t firstRow, firstCol, lastRow, lastCol;
    };
    std::deque<Merge> merges_;
    std::vector<std::uint32_t> strings_;       // the shared strings, as texts_ indices
    std::vector<std::uint32_t> stringOfText_;  // texts_ index -> strings_ index + 1, 0 when unused
    StyleTable styles_;
    std::size_t pieceSize_;
    std::size_t rowsPerSheet_;
    std::size_t sheetFirstRow_ = 0;          // the report row that is the sheet's first
    std::size_t sheetRows_ = 0;              // rows written to the sheet
    std::deque<std::size_t> waitingPieces_;  // later pieces of texts not yet written, in order
    std::string piece_;                      // sheet text not yet deflated
    DeflatedPart sheet_;                     // the sheet being written
    std::vector<DeflatedPart> sheets_;
    // Pictures and barcodes, drawn as the page images draw them.
    SheetDrawings drawings_;
    std::unique_ptr<ItemImages> itemImages_;
    std::vector<SheetDrawings::Part> drawingParts_;
    // A picture shown again at the same size (a logo on every page) is drawn once: its
    // image by the picture and its size and place in the box. The entry keeps the
    // picture alive, so no other picture can take its address.
    using PictureKey = std::tuple<const PictureSource*, double, double, double, double, double, double>;
    std::map<PictureKey, std::pair<std::shared_ptr<const PictureSource>, std::size_t>> pictureImages_;

    void recordDrawing(const PreparedItem& item, const Axis& rows, std::size_t rowOffset);

    void recordItem(const PreparedItem& item, const TextContent& text, const Axis& rows,
                    std::size_t rowOffset, bool withValue);
    std::uint32_t itemStyle(const PreparedItem& item, const TextContent& text, bool isNumber);
    std::string shownText(const ItemRecord& item) const;

    void recordLine(const LineContent& line, bool horizontal, const Axis& rows);
    std::uint32_t strokeNumber(const Stroke& stroke);
    void unpackItems(const PageRecord& page);
    void placePage();
    // Borders of the page's lines, on the rows [firstRow, endRow).
    void drawLines(std::size_t firstRow, std::size_t endRow);
    // Fills `range` with the item when all its cells are free; with `freeCellsOnly`, the
    // free ones of them (for an item without a value).
    bool place(const ItemRecord& item, CellRange range, bool freeCellsOnly = false);
    bool isFree(const CellRange& r) const;
    std::optional<std::pair<std::size_t, std::size_t>> firstFreeCell(const CellRange& r) const;
    void joinText(std::size_t row, std::size_t col, const std::string& text);
    // Gives a string cell its text, in pieces when it is longer than a cell holds.
    void setCellText(Cell& cell, std::uint32_t text);
    std::string cellText(const Cell& cell) const;
    std::size_t sharedString(const std::string& text);
    std::size_t sharedStringOfText(std::uint32_t text);
    std::uint32_t textNumber(std::string_view text);
    std::uint32_t xEdge(double x);
    void flushPiece(bool always = false);
    // Grid edges the sheet's columns leave room for.
    std::size_t columnEdgeLimit() const;
    void writeRows(std::size_t firstRow, std::size_t endRow);
    // The waiting pieces that fit right of the grid on the sheet row `sheetRow`.
    void writeWaitingPieces(std::size_t sheetRow);
    void writeHead();
    // Ends the sheet that holds pages [firstPage, endPage).
    void writeTail(std::size_t firstPage, std::size_t endPage);
    void endSheet(std::size_t firstPage, std::size_t endPage);
};

}  // namespace pt::engine::xlsx
