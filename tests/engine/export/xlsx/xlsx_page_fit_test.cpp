// The workbook as a spreadsheet library and LibreOffice read it: the report page's paper,
// orientation and margins, columns at least as wide as the page has them, and a sheet
// that prints on as many pages as the report has.

#include "engine/export/xlsx/xlsx_export.h"

#include "engine/export/xlsx/sheet_items.h"
#include "support/process.h"
#include "support/workbook_reader.h"

#include <gtest/gtest.h>

#include <regex>

namespace pt::engine {
namespace {

namespace fs = std::filesystem;
using sheet_items::numberItem;
using sheet_items::textItem;
using workbook_reader::printWithLibreOffice;
using workbook_reader::readWorkbook;

// Builds the letters of a 0-based column index in base 26 with no zero digit; for example, col 27
// gives n = 28, first 'B' from (28 - 1) % 26 = 1, then n = 27 / 26 = 1 gives 'A', so the result is
// "AB".
std::string columnLetters(std::size_t col)
{
    std::string letters;
    // Subtracting 1 at each step is what lets Z (n = 26) stay one letter, where plain base 26
    // would carry into a second digit.
    for (std::size_t n = col + 1; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), char('A' + (n - 1) % 26));
    return letters;
}

// Column index (from 0) of a reference's letters.
std::size_t columnOf(const std::string& reference)
{
    std::size_t col = 0;
    // Only the leading capitals count, so "AB12" reads as 1 * 26 + 2 = 28 and returns 27, the
    // inverse of columnLetters.
    for (char c : reference) {
        if (c < 'A' || c > 'Z')
            break;
        col = col * 26 + std::size_t(c - 'A' + 1);
    }
    return col - 1;
}

// Paper size and margins are in millimetres, while the one text item is placed in pixels at the
// printable corner (margin times kPxPerMm).
PreparedPage pageOf(double width, double height, double left, double top, double right, double bottom)
{
    PreparedPage page;
    page.paperWidth = width;
    page.paperHeight = height;
    page.leftMargin = left;
    page.topMargin = top;
    page.rightMargin = right;
    page.bottomMargin = bottom;
    page.landscape = width > height;
    page.items.push_back(textItem("Title", {left * kPxPerMm, top * kPxPerMm, 200, 20}, "Label"));
    return page;
}

TEST(XlsxPageSetup, PaperOrientationAndMarginsOfTheReportPage)
{
    struct Case {
        double width, height;
        const char* size;  // the sheet's numbered paper, "None" for a size of its own
        const char* paperWidth;
        const char* paperHeight;
        const char* orientation;
    };
    // Each paper size appears in both orientations, and the expected paper fields stay the same
    // for both; only the orientation field differs. A size with no numbered paper is written with
    // its own dimensions in millimetres.
    const Case cases[] = {
        {210, 297, "9", "None", "None", "portrait"},       {297, 210, "9", "None", "None", "landscape"},
        {215.9, 279.4, "1", "None", "None", "portrait"},   {148, 210, "11", "None", "None", "portrait"},
        {102, 150, "None", "102mm", "150mm", "portrait"},  // a label: no numbered size
        {150, 102, "None", "102mm", "150mm", "landscape"},
    };
    test::ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        PreparedReport report;
        // The margins are passed as left, top, right, bottom in millimetres but read back as left,
        // right, top, bottom in inches: 12.7 / 25.4 = 0.5 and 25.4 / 25.4 = 1.0.
        report.pages.push_back(pageOf(c.width, c.height, 5, 7.5, 12.7, 25.4));
        const fs::path file = dir.path() / "page.xlsx";
        test::writeFile(file, exportXlsx(report));
        const auto book = readWorkbook(file);
        // Index 4 of the page fields is not checked here; only the paper, orientation and four
        // margin fields are.
        ASSERT_GE(book.page.size(), 9u);
        EXPECT_EQ(book.page[0], c.size);
        EXPECT_EQ(book.page[1], c.paperWidth);
        EXPECT_EQ(book.page[2], c.paperHeight);
        EXPECT_EQ(book.page[3], c.orientation);
        EXPECT_NEAR(std::stod(book.page[5]), 5 / 25.4, 1e-4);    // left
        EXPECT_NEAR(std::stod(book.page[6]), 0.5, 1e-4);         // right
        EXPECT_NEAR(std::stod(book.page[7]), 7.5 / 25.4, 1e-4);  // top
        EXPECT_NEAR(std::stod(book.page[8]), 1.0, 1e-4);         // bottom
    }
}

TEST(XlsxPageSetup, LibreOfficePrintsALabelOnItsOwnPaper)
{
    test::ScratchDir dir;
    PreparedReport report;
    report.pages.push_back(pageOf(102, 150, 3, 3, 3, 3));
    const fs::path file = dir.path() / "label.xlsx";
    test::writeFile(file, exportXlsx(report));
    const auto printout = printWithLibreOffice(file, dir.path());
    ASSERT_EQ(printout.pages, 1);
    const auto info = test::runCommand("pdfinfo " + test::shellQuote(printout.pdf.string()));
    std::smatch size;
    ASSERT_TRUE(std::regex_search(info.output, size, std::regex("Page size:\\s+([0-9.]+) x ([0-9.]+)")))
        << info.output;
    // pdfinfo reports points: 102 mm is 102 / 25.4 * 72 ≈ 289.1 pt and 150 mm ≈ 425.2 pt, allowing
    // 1.5 pt of rounding.
    EXPECT_NEAR(std::stod(size[1]), 102 / 25.4 * 72, 1.5);
    EXPECT_NEAR(std::stod(size[2]), 150 / 25.4 * 72, 1.5);
}

// Three pages of a listing across the whole printable width (718 px of A4 with 10 mm
// margins): two names and two amounts a row, the amounts in memos just wide enough.
PreparedReport listingReport()
{
    PreparedReport report;
    for (int p = 0; p < 3; ++p) {
        PreparedPage page;
        const double left = 10 * kPxPerMm, top = 10 * kPxPerMm;
        // Forty rows of 22 px fill 880 px of each page, and every row ends 714 px right of the
        // left margin.
        for (int r = 0; r < 40; ++r) {
            const double y = top + 22 * r;
            double x = left;
            for (int c = 0; c < 2; ++c) {
                // Numbers run from p * 100 to p * 100 + 79, so each page's amounts stay apart from
                // the other pages' amounts.
                const int n = p * 100 + r * 2 + c;
                page.items.push_back(textItem("Name" + std::to_string(c), {x, y, 276, 22},
                                              "Belanja pegawai " + std::to_string(n)));
                page.items.push_back(
                    numberItem("Amount" + std::to_string(c), {x + 280, y, 75, 22}, "", 897416.5 + n));
                x += 280 + 75 + 4;
            }
        }
        report.pages.push_back(std::move(page));
    }
    return report;
}

TEST(XlsxColumnWidths, EveryValuesCellsAreAtLeastAsWideAsItsMemo)
{
    test::ScratchDir dir;
    const fs::path file = dir.path() / "narrow.xlsx";
    test::writeFile(file, exportXlsx(listingReport()));
    const auto book = readWorkbook(file);
    std::map<std::string, std::string> mergeOf;
    // A merge range is keyed by its top-left reference and maps to its bottom-right reference.
    for (const std::string& range : book.merges)
        mergeOf[range.substr(0, range.find(':'))] = range.substr(range.find(':') + 1);
    int numbers = 0;
    for (const auto& [reference, cell] : book.cells) {
        if (cell.type != "n")
            continue;
        ++numbers;
        const std::size_t first = columnOf(reference);
        // An unmerged number spans only its own column. A merged one spans every column up to its
        // merge's last column, and those widths are summed.
        const std::size_t last = mergeOf.count(reference) ? columnOf(mergeOf[reference]) : first;
        double width = 0;
        for (std::size_t c = first; c <= last; ++c)
            width += book.columnWidths.at(columnLetters(c));
        // A width unit is 7 px in the sheet's default font.
        EXPECT_GE(width * 7, 75 - 0.01) << reference;
    }
    // Three pages of 40 rows with two amounts each give 240 numeric cells.
    EXPECT_EQ(numbers, 3 * 40 * 2);
}

TEST(XlsxColumnWidths, LibreOfficePrintsEveryAmountOnAsManyPagesAsTheReport)
{
    test::ScratchDir dir;
    const fs::path file = dir.path() / "narrow.xlsx";
    test::writeFile(file, exportXlsx(listingReport()));
    const auto printout = printWithLibreOffice(file, dir.path());
    EXPECT_EQ(printout.pages, 3);
    // LibreOffice prints "###" in place of a number its column is too narrow to show.
    EXPECT_EQ(printout.text.find("###"), std::string::npos);
    // These are the first and last amounts of page 1 (n = 0, 79), the first of page 2 (n = 100)
    // and the last of page 3 (n = 279).
    for (const char* amount : {"897,416.50", "897,495.50", "897,516.50", "897,695.50"})
        EXPECT_NE(printout.text.find(amount), std::string::npos) << amount;
}

}  // namespace
}  // namespace pt::engine
