// A sheet holds 16,384 columns (A..XFD): items with more distinct edges than that, and the
// later pieces of over-long texts, stay within them with every text kept.

#include "engine/export/xlsx/xlsx_export.h"

#include "engine/export/xlsx/sheet_items.h"
#include "support/process.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

namespace pt::engine {
namespace {

namespace fs = std::filesystem;
using sheet_items::textItem;

constexpr std::size_t kSheetColumns = 16384;
constexpr std::size_t kCellLimit = 32767;

struct SheetCell {
    std::size_t row = 0, col = 0;  // from 0
    std::string text;
};

// A text of 100,016 characters: three later pieces beyond its cell's.
std::string longText(int k)
{
    std::string text = "L" + std::to_string(k) + ":";
    for (int i = 0; i < 10000; ++i)
        text += "0123456789";
    return text + ":akhir";
}

// One row of `narrow` items 3 px wide side by side, each a distinct edge, then
// `longTexts` items of 200 px holding long texts.
PreparedReport reportOf(int narrow, int longTexts)
{
    PreparedPage page;
    page.leftMargin = page.topMargin = 0;
    for (int i = 0; i < narrow; ++i)
        page.items.push_back(textItem("N", {3.0 * i, 0, 3, 20}, "c" + std::to_string(i)));
    for (int k = 0; k < longTexts; ++k)
        page.items.push_back(textItem("L", {3.0 * narrow + 200.0 * k, 0, 200, 20}, longText(k)));
    PreparedReport report;
    report.pages.push_back(std::move(page));
    return report;
}

std::string unzipPart(const fs::path& file, const std::string& part)
{
    const auto r =
        test::runCommand("unzip -p " + test::shellQuote(file.string()) + " " + test::shellQuote(part));
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return r.output;
}

std::pair<std::size_t, std::size_t> parseReference(const std::string& ref)
{
    std::size_t col = 0, i = 0;
    for (; i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z'; ++i)
        col = col * 26 + std::size_t(ref[i] - 'A' + 1);
    return {std::stoul(ref.substr(i)) - 1, col - 1};
}

struct SheetXml {
    std::vector<SheetCell> cells;  // with a value, in reading order
    std::size_t columnCount = 0;   // <col> entries
    std::size_t rowCount = 0;      // <row> entries
};

// The sheet as its XML says, shared strings resolved; each cell's row checked against its row's.
SheetXml readSheetXml(const fs::path& file, const std::string& sheetPart)
{
    pugi::xml_document strings, sheet;
    EXPECT_TRUE(strings.load_string(unzipPart(file, "xl/sharedStrings.xml").c_str()));
    EXPECT_TRUE(sheet.load_string(unzipPart(file, sheetPart).c_str()));
    std::vector<std::string> shared;
    for (const auto& si : strings.child("sst").children("si"))
        shared.push_back(si.child("t").text().get());
    SheetXml out;
    const auto ws = sheet.child("worksheet");
    for (const auto& col : ws.child("cols").children("col")) {
        ++out.columnCount;
        EXPECT_LE(col.attribute("max").as_ullong(), kSheetColumns);
    }
    for (const auto& row : ws.child("sheetData").children("row")) {
        ++out.rowCount;
        for (const auto& c : row.children("c")) {
            const auto [r, col] = parseReference(c.attribute("r").value());
            EXPECT_EQ(r + 1, row.attribute("r").as_ullong()) << c.attribute("r").value();
            if (std::string(c.attribute("t").value()) == "s")
                out.cells.push_back({r, col, shared.at(c.child("v").text().as_ullong())});
        }
    }
    return out;
}

// LibreOffice's reading of the first sheet, all 16,384 columns of it.
std::vector<SheetCell> readByLibreOffice(const fs::path& workbook, const fs::path& scratch)
{
    const fs::path user = scratch / "profile" / "user";
    fs::create_directories(user);
    test::writeFile(
        user / "registrymodifications.xcu",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\">"
        "<item oor:path=\"/org.openoffice.Office.Common/Misc\"><prop oor:name=\"ExperimentalMode\" "
        "oor:op=\"fuse\"><value>true</value></prop></item>"
        "<item oor:path=\"/org.openoffice.Office.Calc/Defaults/Sheet\"><prop oor:name=\"JumboSheets\" "
        "oor:op=\"fuse\"><value>true</value></prop></item></oor:items>\n");
    const auto convert = test::runCommand(
        "cd " + test::shellQuote(scratch.string()) + " && soffice -env:UserInstallation=file://" +
        scratch.string() +
        "/profile --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76' --outdir " +
        test::shellQuote(scratch.string()) + " " + test::shellQuote(workbook.string()) + " 2>&1");
    EXPECT_EQ(convert.exitCode, 0) << convert.output;
    fs::path csv = scratch / workbook.filename();
    csv.replace_extension(".csv");
    const auto read = test::runCommand(
        "/usr/bin/python3 -c 'import csv, sys\n"
        "for r, row in enumerate(csv.reader(open(sys.argv[1], encoding=\"utf-8\", newline=\"\"))):\n"
        "    for c, cell in enumerate(row):\n"
        "        if cell: print(r, c, cell.replace(\"\\n\", \"|\"))' " +
        test::shellQuote(csv.string()));
    EXPECT_EQ(read.exitCode, 0) << read.output;
    std::vector<SheetCell> cells;
    std::istringstream lines(read.output);
    for (SheetCell cell; lines >> cell.row >> cell.col >> cell.text;) {
        std::replace(cell.text.begin(), cell.text.end(), '|', '\n');
        cells.push_back(cell);
    }
    return cells;
}

// Every narrow item's text in a grid cell (alone or joined), each long text's first
// piece in its cell and its later pieces right of the grid, in order, none past XFD.
void expectAllTexts(const std::vector<SheetCell>& cells, std::size_t gridColumns, int narrow, int longTexts)
{
    std::multiset<std::string> found;
    std::vector<std::string> firstPieces;
    std::string laterPieces;
    for (const SheetCell& cell : cells) {
        EXPECT_LT(cell.col, kSheetColumns) << cell.text.substr(0, 20);
        if (cell.col > gridColumns) {
            laterPieces += cell.text;
        } else if (cell.text.starts_with("L")) {
            firstPieces.push_back(cell.text);
        } else {
            std::istringstream parts(cell.text);
            for (std::string part; std::getline(parts, part);)
                found.insert(part);
        }
    }
    std::multiset<std::string> expected;
    for (int i = 0; i < narrow; ++i)
        expected.insert("c" + std::to_string(i));
    EXPECT_TRUE(found == expected) << found.size() << " narrow texts read, " << narrow << " expected";
    std::string expectedLater;
    ASSERT_EQ(firstPieces.size(), std::size_t(longTexts));
    for (int k = 0; k < longTexts; ++k) {
        EXPECT_EQ(firstPieces[k], longText(k).substr(0, kCellLimit));
        expectedLater += longText(k).substr(kCellLimit);
    }
    EXPECT_TRUE(laterPieces == expectedLater)
        << laterPieces.size() << " characters, " << expectedLater.size() << " expected";
}

struct Case {
    const char* name;
    int narrow;
    int longTexts;
    std::size_t gridColumns;  // <col> entries: the grid, without the pieces' columns
    std::size_t lastColumn;   // of any cell, from 0
    std::size_t rows;
    bool readByLibreOffice;
};

TEST(XlsxColumnLimit, SheetsStayWithinXfdAndKeepEveryText)
{
    // Without long texts the grid leaves two columns: an empty one, one for pieces.
    const Case cases[] = {
        {"just under the limit", 16381, 0, 16381, 16380, 1, false},
        {"at the limit", 16382, 0, 16382, 16381, 1, false},
        {"one edge over", 16383, 0, 16382, 16381, 1, false},
        {"far over", 19999, 0, 16382, 16381, 1, false},
        // Three later pieces: the grid leaves them three columns, ending at XFD.
        {"over, with a long text", 19999, 1, 16380, 16383, 1, false},
        // Six later pieces in three columns: the second text's go on a row of their own.
        {"over, with pieces past XFD", 19999, 2, 16380, 16383, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchDir dir;
        const fs::path file = dir.path() / "wide.xlsx";
        test::writeFile(file, exportXlsx(reportOf(c.narrow, c.longTexts)));
        const auto zip = test::runCommand("unzip -t " + test::shellQuote(file.string()));
        ASSERT_EQ(zip.exitCode, 0) << zip.output;

        const SheetXml sheet = readSheetXml(file, "xl/worksheets/sheet1.xml");
        EXPECT_EQ(sheet.columnCount, c.gridColumns);
        EXPECT_EQ(sheet.rowCount, c.rows);
        std::size_t lastColumn = 0;
        for (const SheetCell& cell : sheet.cells)
            lastColumn = std::max(lastColumn, cell.col);
        EXPECT_EQ(lastColumn, c.lastColumn);
        expectAllTexts(sheet.cells, sheet.columnCount, c.narrow, c.longTexts);
        if (c.readByLibreOffice)
            expectAllTexts(readByLibreOffice(file, dir.path()), c.gridColumns, c.narrow, c.longTexts);
    }
}

// The pieces of a text on a later sheet are written on its row there.
TEST(XlsxColumnLimit, LaterPiecesOnAFurtherSheetStayOnTheirRow)
{
    PreparedReport report;
    for (const std::string& text : {std::string("c0"), longText(0)}) {
        PreparedPage page;
        page.items.push_back(textItem("T", {38, 38, 200, 20}, text));
        report.pages.push_back(std::move(page));
    }
    test::ScratchDir dir;
    const fs::path file = dir.path() / "sheets.xlsx";
    test::writeFile(file, exportXlsx(report, "", 1));
    const SheetXml second = readSheetXml(file, "xl/worksheets/sheet2.xml");
    EXPECT_EQ(second.rowCount, 1u);
    expectAllTexts(second.cells, second.columnCount, 0, 1);
}

}  // namespace
}  // namespace pt::engine
