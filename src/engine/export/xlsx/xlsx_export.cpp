#include "engine/export/xlsx/xlsx_export.h"

#include "base/markup.h"
#include "engine/export/xlsx/sheet_grid.h"
#include "engine/export/xlsx/style_table.h"
#include "engine/export/xlsx/zip_package.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

namespace pt::engine {

namespace {

using xlsx::Axis;
using xlsx::CellRange;
using xlsx::CellStyle;
using xlsx::StyleTable;

constexpr double kEdgeTolerance = 2.0;  // px: edges closer than this share a grid line
constexpr double kMaxDigitWidth = 7.0;  // px of the default font's widest digit

struct Cell {
    std::size_t style = 0;
    bool hasValue = false;
    bool isNumber = false;
    double number = 0;
    std::size_t sharedString = 0;
    const std::string* shown = nullptr;  // the item's displayed text, on its first cell
};

// Sheet rotation: 1..90 turns text up (counter-clockwise), 91..180 down.
int sheetRotation(double degrees)
{
    double r = std::fmod(std::fmod(degrees, 360.0) + 360.0, 360.0);
    if (r > 0 && r <= 90)
        return int(std::lround(r));
    if (r >= 270)
        return 90 + int(std::lround(360 - r));
    return 0;
}

std::string formatNumber(double v)
{
    if (!std::isfinite(v))
        v = 0;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.15g", v);
    return buffer;
}

// Text inside a header or footer, where "&" starts a code and "&&" stands for itself.
std::string headerFooterText(const std::string& text)
{
    std::string out;
    for (char c : text) {
        out.push_back(c);
        if (c == '&')
            out.push_back('&');
    }
    return out;
}

class SheetBuilder {
public:
    explicit SheetBuilder(const PreparedReport& report) : report_(report) {}

    void build();
    std::string sheetXml() const;
    std::string sharedStringsXml() const;
    std::string stylesXml() const { return styles_.xml(); }

private:
    void placePage(const PreparedPage& page, const Axis& rows, std::size_t rowOffset);
    // Fills `range` with the item when all its cells are free; with `freeCellsOnly`, the
    // free ones of them (for an item without a value).
    bool place(const PreparedItem& item, const TextContent& text, CellRange range,
               bool freeCellsOnly = false);
    bool isFree(const CellRange& r) const;
    std::optional<std::pair<std::size_t, std::size_t>> firstFreeCell(const CellRange& r) const;
    void joinText(std::size_t row, std::size_t col, const std::string& text);
    std::size_t sharedString(const std::string& text);

    const PreparedReport& report_;
    Axis columns_;
    std::vector<double> rowHeights_;
    std::vector<std::size_t> pageBreaks_;  // last row of each page but the final one
    std::map<std::size_t, std::map<std::size_t, Cell>> cells_;
    std::vector<CellRange> merges_;
    std::set<std::pair<std::size_t, std::size_t>> occupied_;
    std::vector<std::string> strings_;
    std::map<std::string, std::size_t> stringIndex_;
    std::optional<std::string> headerText_;  // the watermark, printed on every page
    StyleTable styles_;
};

// Text makes the grid. The watermark reaching above the page would only add rows and
// columns nothing is written in: it is printed in the page header instead.
bool shapesGrid(const PreparedItem& item) { return item.is<TextContent>() && !item.watermark; }

void SheetBuilder::build()
{
    // One column grid for the whole sheet: it holds every page. The grid starts at the
    // printable area; the sheet's own page margins stand for the paper's.
    for (const auto& page : report_.pages) {
        columns_.addEdge(page.leftMargin * kPxPerMm);
        for (const auto& item : page.items)
            if (shapesGrid(item)) {
                columns_.addEdge(item.box.x);
                columns_.addEdge(item.box.right());
            }
    }
    columns_.finish(kEdgeTolerance);

    std::size_t rowOffset = 0;
    for (std::size_t p = 0; p < report_.pages.size(); ++p) {
        const auto& page = report_.pages[p];
        Axis rows;
        rows.addEdge(page.topMargin * kPxPerMm);
        for (const auto& item : page.items)
            if (shapesGrid(item)) {
                rows.addEdge(item.box.y);
                rows.addEdge(item.box.bottom());
            }
        rows.finish(kEdgeTolerance);
        if (rows.edgeCount() < 2)
            rows.addEdge(page.heightPx() - page.bottomMargin * kPxPerMm), rows.finish(kEdgeTolerance);

        placePage(page, rows, rowOffset);
        for (std::size_t r = 0; r + 1 < rows.edgeCount(); ++r)
            rowHeights_.push_back(rows.span(r));
        rowOffset = rowHeights_.size();
        if (p + 1 < report_.pages.size())
            pageBreaks_.push_back(rowOffset);
    }
}

void SheetBuilder::placePage(const PreparedPage& page, const Axis& rows, std::size_t rowOffset)
{
    auto rangeOf = [&](const PreparedItem& item) {
        CellRange r;
        r.firstCol = columns_.nearest(item.box.x);
        r.lastCol = columns_.nearest(item.box.right());
        r.firstRow = rows.nearest(item.box.y) + rowOffset;
        r.lastRow = rows.nearest(item.box.bottom()) + rowOffset;
        r.lastCol = r.lastCol > r.firstCol ? r.lastCol - 1 : r.firstCol;
        r.lastRow = r.lastRow > r.firstRow ? r.lastRow - 1 : r.firstRow;
        return r;
    };
    auto hasValue = [](const TextContent& text) { return !text.text.empty() || text.number; };
    // Items with a value first, so a box drawn behind them (a frame, a fill) cannot take
    // their cells; it keeps the cells left free.
    for (const bool withValue : {true, false})
        for (const auto& item : page.items) {
            if (!item.is<TextContent>())
                continue;
            const auto& text = item.as<TextContent>();
            if (item.watermark) {
                if (withValue && !headerText_ && !text.text.empty())
                    headerText_ = text.text;
                continue;
            }
            if (hasValue(text) != withValue)
                continue;
            const CellRange range = rangeOf(item);
            if (place(item, text, range))
                continue;
            if (!withValue) {
                place(item, text, range, true);
                continue;
            }
            // Overlapping text takes the first free cell of its range, else joins the
            // text already in its first cell: no text of the page is lost.
            if (const auto free = firstFreeCell(range)) {
                place(item, text, CellRange{free->first, free->second, free->first, free->second});
                continue;
            }
            joinText(range.firstRow, range.firstCol, text.text);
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
    if (cell.hasValue)
        shown = cell.isNumber ? (cell.shown ? *cell.shown : std::string()) : strings_[cell.sharedString];
    shown = shown.empty() ? text : shown + "\n" + text;
    cell.hasValue = true;
    cell.isNumber = false;
    cell.sharedString = sharedString(shown);
}

bool SheetBuilder::isFree(const CellRange& r) const
{
    for (std::size_t row = r.firstRow; row <= r.lastRow; ++row)
        for (std::size_t col = r.firstCol; col <= r.lastCol; ++col)
            if (occupied_.count({row, col}))
                return false;
    return true;
}

bool SheetBuilder::place(const PreparedItem& item, const TextContent& text, CellRange range,
                         bool freeCellsOnly)
{
    if (!freeCellsOnly && !isFree(range))
        return false;

    CellStyle base;
    base.font = &text.font;
    base.fill = item.fill;
    base.hAlign = text.hAlign;
    base.vAlign = text.vAlign;
    base.wrap = text.wordWrap || text.text.find('\n') != std::string::npos;
    base.textRotation = sheetRotation(text.rotation);
    // A sheet number holds no infinity or NaN: such a value is shown as its text.
    const bool isNumber = text.number && std::isfinite(*text.number);
    if (isNumber)
        base.numberFormat = text.numberFormat;

    for (std::size_t row = range.firstRow; row <= range.lastRow; ++row)
        for (std::size_t col = range.firstCol; col <= range.lastCol; ++col) {
            if (freeCellsOnly && occupied_.count({row, col}))
                continue;
            CellStyle style = base;
            const Frame& f = item.frame;
            if (f.left && col == range.firstCol)
                style.left = &f.leftLine;
            if (f.right && col == range.lastCol)
                style.right = &f.rightLine;
            if (f.top && row == range.firstRow)
                style.top = &f.topLine;
            if (f.bottom && row == range.lastRow)
                style.bottom = &f.bottomLine;
            Cell cell;
            cell.style = styles_.cellFormat(style);
            cells_[row][col] = cell;
            occupied_.insert({row, col});
        }

    if (freeCellsOnly)
        return true;  // only an item without a value comes here: no value, no merge
    Cell& first = cells_[range.firstRow][range.firstCol];
    first.shown = &text.text;
    if (isNumber) {
        first.hasValue = first.isNumber = true;
        first.number = *text.number;
    } else if (!text.text.empty()) {
        first.hasValue = true;
        first.sharedString = sharedString(text.text);
    }
    if (!range.single())
        merges_.push_back(range);
    return true;
}

std::size_t SheetBuilder::sharedString(const std::string& text)
{
    auto [it, inserted] = stringIndex_.emplace(text, strings_.size());
    if (inserted)
        strings_.push_back(text);
    return it->second;
}

std::string SheetBuilder::sheetXml() const
{
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<sheetPr><pageSetUpPr fitToPage=\"0\"/></sheetPr>"
        "<sheetViews><sheetView workbookViewId=\"0\" showGridLines=\"0\"/></sheetViews>"
        "<sheetFormatPr defaultRowHeight=\"15\"/>";

    if (columns_.edgeCount() > 1) {
        out += "<cols>";
        for (std::size_t c = 0; c + 1 < columns_.edgeCount(); ++c) {
            double px = columns_.span(c);
            // Width in digits of the default font, padding included; a spacer column
            // narrower than the padding keeps a sliver instead of being hidden.
            double width =
                px < 5 ? px / (kMaxDigitWidth + 5) : std::trunc((px - 5) / kMaxDigitWidth * 100 + 0.5) / 100;
            out += "<col min=\"" + std::to_string(c + 1) + "\" max=\"" + std::to_string(c + 1) +
                   "\" width=\"" + formatNumber(std::round(width * 100) / 100) + "\" customWidth=\"1\"/>";
        }
        out += "</cols>";
    }

    out += "<sheetData>";
    for (std::size_t r = 0; r < rowHeights_.size(); ++r) {
        double points = std::round(rowHeights_[r] * kPtPerPx * 100) / 100;
        out += "<row r=\"" + std::to_string(r + 1) + "\" ht=\"" + formatNumber(points) +
               "\" customHeight=\"1\">";
        auto row = cells_.find(r);
        if (row != cells_.end())
            for (const auto& [col, cell] : row->second) {
                out +=
                    "<c r=\"" + xlsx::cellReference(r, col) + "\" s=\"" + std::to_string(cell.style) + "\"";
                if (!cell.hasValue)
                    out += "/>";
                else if (cell.isNumber)
                    out += "><v>" + formatNumber(cell.number) + "</v></c>";
                else
                    out += " t=\"s\"><v>" + std::to_string(cell.sharedString) + "</v></c>";
            }
        out += "</row>";
    }
    out += "</sheetData>";

    if (!merges_.empty()) {
        out += "<mergeCells count=\"" + std::to_string(merges_.size()) + "\">";
        for (const auto& m : merges_)
            out += "<mergeCell ref=\"" + xlsx::cellReference(m.firstRow, m.firstCol) + ":" +
                   xlsx::cellReference(m.lastRow, m.lastCol) + "\"/>";
        out += "</mergeCells>";
    }

    const PreparedPage* first = report_.pages.empty() ? nullptr : &report_.pages.front();
    auto inches = [](double mm) { return formatNumber(mm / 25.4); };
    PreparedPage defaults;
    const PreparedPage& page = first ? *first : defaults;
    out += "<pageMargins left=\"" + inches(page.leftMargin) + "\" right=\"" + inches(page.rightMargin) +
           "\" top=\"" + inches(page.topMargin) + "\" bottom=\"" + inches(page.bottomMargin) +
           "\" header=\"0\" footer=\"0\"/>";
    bool a4 = std::abs(std::min(page.paperWidth, page.paperHeight) - 210) < 1 &&
              std::abs(std::max(page.paperWidth, page.paperHeight) - 297) < 1;
    out += std::string("<pageSetup paperSize=\"") + (a4 ? "9" : "1") + "\" orientation=\"" +
           (page.paperWidth > page.paperHeight ? "landscape" : "portrait") + "\"/>";
    if (headerText_)
        out += "<headerFooter><oddHeader>&amp;C" + escapeXml(headerFooterText(*headerText_)) +
               "</oddHeader></headerFooter>";
    if (!pageBreaks_.empty()) {
        out += "<rowBreaks count=\"" + std::to_string(pageBreaks_.size()) + "\" manualBreakCount=\"" +
               std::to_string(pageBreaks_.size()) + "\">";
        for (std::size_t b : pageBreaks_)
            out += "<brk id=\"" + std::to_string(b) + "\" max=\"16383\" man=\"1\"/>";
        out += "</rowBreaks>";
    }
    out += "</worksheet>";
    return out;
}

std::string SheetBuilder::sharedStringsXml() const
{
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"" +
        std::to_string(strings_.size()) + "\" uniqueCount=\"" + std::to_string(strings_.size()) + "\">";
    for (const auto& s : strings_)
        out += "<si><t xml:space=\"preserve\">" + escapeXml(s) + "</t></si>";
    out += "</sst>";
    return out;
}

constexpr const char* kContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/xl/workbook.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
    "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
    "<Override PartName=\"/xl/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
    "<Override PartName=\"/xl/sharedStrings.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
    "<Override PartName=\"/docProps/app.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>"
    "</Types>";

constexpr const char* kRootRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"xl/workbook.xml\"/>"
    "<Relationship Id=\"rId2\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties\" "
    "Target=\"docProps/app.xml\"/>"
    "</Relationships>";

std::string extendedProperties(const std::string& application)
{
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">";
    if (!application.empty())
        xml += "<Application>" + escapeXml(application) + "</Application>";
    return xml + "</Properties>";
}

constexpr const char* kWorkbook =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<bookViews><workbookView/></bookViews>"
    "<sheets><sheet name=\"Report\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";

constexpr const char* kWorkbookRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
    "Target=\"styles.xml\"/>"
    "<Relationship Id=\"rId3\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
    "Target=\"sharedStrings.xml\"/>"
    "</Relationships>";

}  // namespace

std::string exportXlsx(const PreparedReport& report, const std::string& application)
{
    SheetBuilder sheet(report);
    sheet.build();

    xlsx::ZipPackage package;
    package.add("[Content_Types].xml", kContentTypes);
    package.add("_rels/.rels", kRootRels);
    package.add("docProps/app.xml", extendedProperties(application));
    package.add("xl/workbook.xml", kWorkbook);
    package.add("xl/_rels/workbook.xml.rels", kWorkbookRels);
    package.add("xl/worksheets/sheet1.xml", sheet.sheetXml());
    package.add("xl/styles.xml", sheet.stylesXml());
    package.add("xl/sharedStrings.xml", sheet.sharedStringsXml());
    return package.bytes();
}

}  // namespace pt::engine
