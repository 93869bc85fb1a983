// Pages beyond a sheet's rows continue on further sheets, read back by a real
// spreadsheet program. The sheet's 1,048,576 rows are given smaller here, so that a few
// pages show what a report of a million rows does.

#include "engine/export/xlsx/xlsx_export.h"

#include "engine/export/xlsx/sheet_items.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace pt::engine {
namespace {

namespace fs = std::filesystem;
using sheet_items::numberItem;
using sheet_items::textItem;

// Page p: a title over both columns, then three rows of a name and an amount: 4 rows.
PreparedReport pagesOfFourRows(int pages)
{
    PreparedReport report;
    for (int p = 0; p < pages; ++p) {
        PreparedPage page;
        page.items.push_back(textItem("Title", {38, 38, 450, 20}, "Halaman " + std::to_string(p + 1)));
        for (int r = 0; r < 3; ++r) {
            const double y = 58 + 20 * r;
            const int n = p * 3 + r;
            page.items.push_back(textItem("Name", {38, y, 300, 20}, "Baris " + std::to_string(n)));
            page.items.push_back(numberItem("Amount", {338, y, 150, 20}, std::to_string(n) + ",00", n));
        }
        report.pages.push_back(std::move(page));
    }
    return report;
}

std::string readText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string unzipPart(const fs::path& file, const std::string& part)
{
    const auto r =
        test::runCommand("unzip -p " + test::shellQuote(file.string()) + " " + test::shellQuote(part));
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return r.output;
}

// Every sheet of the workbook as LibreOffice reads it, one CSV text a sheet in order.
std::vector<std::string> sheetsAsRead(const fs::path& workbook, const fs::path& scratch)
{
    const auto convert = test::runCommand("cd " + test::shellQuote(scratch.string()) +
                                          " && soffice -env:UserInstallation=file://" + scratch.string() +
                                          "/profile --headless --convert-to 'csv:Text - txt - csv "
                                          "(StarCalc):44,34,76,1,,0,false,true,false,false,"
                                          "false,-1' --outdir " +
                                          test::shellQuote(scratch.string()) + " " +
                                          test::shellQuote(workbook.string()) + " 2>&1");
    EXPECT_EQ(convert.exitCode, 0) << convert.output;
    std::vector<std::string> sheets;
    const std::string stem = workbook.stem().string();
    for (const std::string name : {"Report", "Report (2)", "Report (3)", "Report (4)"}) {
        const fs::path csv = scratch / (stem + "-" + name + ".csv");
        if (fs::exists(csv))
            sheets.push_back(readText(csv));
    }
    return sheets;
}

std::string rowsOfPages(int firstPage, int endPage)
{
    std::string csv;
    for (int p = firstPage; p < endPage; ++p) {
        csv += "Halaman " + std::to_string(p + 1) + ",\n";
        for (int r = 0; r < 3; ++r) {
            const int n = p * 3 + r;
            csv += "Baris " + std::to_string(n) + "," + std::to_string(n) + "\n";  // the value, not as shown
        }
    }
    return csv;
}

TEST(XlsxSheetRows, PagesContinueOnAFurtherSheetWhenTheRowsRunOut)
{
    test::ScratchDir dir;
    const fs::path file = dir.path() / "rows.xlsx";
    // Ten rows a sheet: two pages of four rows each fit, a third does not.
    test::writeFile(file, exportXlsx(pagesOfFourRows(5), "", 10));
    const auto zip = test::runCommand("unzip -t " + test::shellQuote(file.string()));
    ASSERT_EQ(zip.exitCode, 0) << zip.output;

    const std::vector<std::string> sheets = sheetsAsRead(file, dir.path());
    ASSERT_EQ(sheets.size(), 3u);
    EXPECT_EQ(sheets[0], rowsOfPages(0, 2));
    EXPECT_EQ(sheets[1], rowsOfPages(2, 4));
    EXPECT_EQ(sheets[2], rowsOfPages(4, 5));

    // Each sheet counts its rows, merges and page breaks from its own first row.
    for (const char* part : {"xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml"}) {
        SCOPED_TRACE(part);
        const std::string sheet = unzipPart(file, part);
        EXPECT_NE(sheet.find("<mergeCells count=\"2\"><mergeCell ref=\"A1:B1\"/><mergeCell ref=\"A5:B5\"/>"),
                  std::string::npos)
            << sheet;
        EXPECT_NE(sheet.find("<rowBreaks count=\"1\" manualBreakCount=\"1\"><brk id=\"4\""),
                  std::string::npos)
            << sheet;
        EXPECT_EQ(sheet.find("<row r=\"9\""), std::string::npos) << sheet;
    }
    const std::string last = unzipPart(file, "xl/worksheets/sheet3.xml");
    EXPECT_NE(last.find("<mergeCells count=\"1\"><mergeCell ref=\"A1:B1\"/>"), std::string::npos) << last;
    EXPECT_EQ(last.find("<rowBreaks"), std::string::npos) << last;
}

TEST(XlsxSheetRows, AReportThatFitsKeepsOneSheet)
{
    const std::string one = exportXlsx(pagesOfFourRows(5), "", 20);
    const std::string whole = exportXlsx(pagesOfFourRows(5));
    EXPECT_EQ(one, whole);
    test::ScratchDir dir;
    const fs::path file = dir.path() / "one.xlsx";
    test::writeFile(file, one);
    EXPECT_EQ(unzipPart(file, "xl/workbook.xml").find("Report (2)"), std::string::npos);
    const auto second = test::runCommand("unzip -l " + test::shellQuote(file.string()));
    EXPECT_EQ(second.output.find("sheet2.xml"), std::string::npos) << second.output;
}

}  // namespace
}  // namespace pt::engine
