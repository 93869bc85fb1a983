// The workbook writer fed page by page: the column grid still holds every page, and
// nothing of a page is used after addPage.

#include "engine/export/xlsx/xlsx_export.h"

#include "engine/export/xlsx/sheet_items.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace pt::engine {
namespace {

namespace fs = std::filesystem;
using sheet_items::numberItem;
using sheet_items::textItem;

// Pages of a listing; the last page adds a column edge (a note starting at x = 150)
// that no earlier page has, and overlapping texts that join in one cell.
PreparedReport listing(int pages)
{
    PreparedReport report;
    for (int p = 0; p < pages; ++p) {
        PreparedPage page;
        PreparedItem watermark = textItem("wtrMark", {38, -100, 700, 1000}, "Draft & Co");
        watermark.watermark = true;
        page.items.push_back(watermark);
        PreparedItem head = textItem("Head", {38, 40, 300, 20}, "Uraian");
        head.frame.left = head.frame.right = head.frame.top = head.frame.bottom = true;
        head.fill = Color::rgb(230, 230, 250);
        page.items.push_back(head);
        for (int r = 0; r < 4; ++r) {
            const double y = 60 + 20 * r;
            page.items.push_back(textItem("Name", {38, y, 300, 20}, "Belanja " + std::to_string(p * 4 + r)));
            page.items.push_back(
                numberItem("Amount", {338, y, 150, 20}, std::to_string(r) + ",00", r + 0.5 * p));
        }
        page.items.push_back(numberItem("Total", {338, 140, 150, 20}, "9,00", 9));
        page.items.push_back(textItem("Paid", {338, 140, 150, 20}, "lunas"));  // over the total
        if (p + 1 == pages)
            page.items.push_back(textItem("Note", {150, 170, 100, 20}, "catatan"));
        report.pages.push_back(std::move(page));
    }
    return report;
}

// Overwrites what a page holds, as a freed and reused page would.
void scribble(PreparedPage& page)
{
    for (auto& item : page.items) {
        item.box = {0, 0, 1, 1};
        if (item.is<TextContent>()) {
            item.as<TextContent>().text = "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX";
            item.as<TextContent>().font.family = "Gone";
        }
    }
    page.items.clear();
    page.leftMargin = 99;
}

std::string fed(const PreparedReport& report, const std::string& application)
{
    XlsxWriter writer(application);
    for (const auto& page : report.pages) {
        auto copy = std::make_unique<PreparedPage>(page);
        writer.addPage(*copy);
        scribble(*copy);
        copy.reset();
    }
    return writer.finish().joined();
}

std::string unzipPart(const fs::path& file, const std::string& part)
{
    auto r = test::runCommand("unzip -p " + test::shellQuote(file.string()) + " " + test::shellQuote(part));
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return r.output;
}

TEST(XlsxWriter, PagesDroppedAfterAddPageGiveTheWholeReportBytes)
{
    struct Case {
        const char* what;
        PreparedReport report;
        std::string application;
    };
    const Case cases[] = {
        {"no page", PreparedReport{}, ""},
        {"one page", listing(1), "Budget"},
        {"three pages", listing(3), ""},
        {"forty pages", listing(40), "Budget"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(fed(c.report, c.application) == exportXlsx(c.report, c.application)) << c.what;
}

// The note on the last page splits the name column of every page: the first page's
// names span both parts, so they are merged cells laid on the grid of all pages.
TEST(XlsxWriter, ColumnGridHoldsEdgesOfLaterPages)
{
    test::ScratchDir dir;
    const fs::path file = dir.path() / "fed.xlsx";
    test::writeFile(file, fed(listing(3), ""));
    auto zip = test::runCommand("unzip -t " + test::shellQuote(file.string()));
    ASSERT_EQ(zip.exitCode, 0) << zip.output;
    const std::string sheet = unzipPart(file, "xl/worksheets/sheet1.xml");
    // Columns (the margin at 37.8 px shares the line at 38): 38, 150, 250, 338, 488.
    EXPECT_NE(sheet.find("<col min=\"4\" max=\"4\""), std::string::npos) << sheet;
    EXPECT_EQ(sheet.find("<col min=\"5\""), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("<mergeCell ref=\"A2:C2\"/>"), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("<mergeCell ref=\"A3:C3\"/>"), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("<c r=\"D3\" s=\"5\"><v>0</v></c>"), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("<c r=\"B23\""), std::string::npos) << "the note in its own column\n" << sheet;
    const std::string strings = unzipPart(file, "xl/sharedStrings.xml");
    EXPECT_NE(strings.find("9,00\nlunas"), std::string::npos) << strings;
    EXPECT_EQ(strings.find("XXXX"), std::string::npos) << strings;
    EXPECT_NE(sheet.find("<oddHeader>&amp;CDraft &amp;&amp; Co</oddHeader>"), std::string::npos) << sheet;
}

}  // namespace
}  // namespace pt::engine
