// Table rules drawn as lines reach the workbook as borders along the cell edges they
// run on, as a spreadsheet library reads them.

#include "engine/export/xlsx/xlsx_export.h"

#include "engine/export/xlsx/sheet_items.h"
#include "support/process.h"
#include "support/workbook_reader.h"

#include <gtest/gtest.h>

namespace pt::engine {
namespace {

using sheet_items::textItem;

PreparedItem lineItem(std::string name, Point from, Point to)
{
    PreparedItem item;
    item.name = std::move(name);
    item.box = {std::min(from.x, to.x), std::min(from.y, to.y), std::abs(to.x - from.x),
                std::abs(to.y - from.y)};
    LineContent line;
    line.from = from;
    line.to = to;
    line.stroke.width = 1;
    item.content = line;
    return item;
}

// Two columns of three rows from the page's printable corner (37.8 px): a rule under
// the heading row, one under the table and one between the columns; and a slanted line,
// which has no cell form.
PreparedReport ruledTable()
{
    PreparedReport report;
    PreparedPage page;
    const double x0 = 10 * kPxPerMm, y0 = 10 * kPxPerMm;
    for (int r = 0; r < 3; ++r) {
        page.items.push_back(
            textItem("Name", {x0, y0 + 20 * r, 200, 20}, r ? "Belanja " + std::to_string(r) : "Uraian"));
        page.items.push_back(
            textItem("Amount", {x0 + 200, y0 + 20 * r, 100, 20}, r ? std::to_string(r * 100) : "Jumlah"));
    }
    page.items.push_back(lineItem("UnderHeading", {x0, y0 + 20}, {x0 + 300, y0 + 20}));
    page.items.push_back(lineItem("UnderTable", {x0 + 300, y0 + 60}, {x0, y0 + 60}));
    page.items.push_back(lineItem("BetweenColumns", {x0 + 200, y0}, {x0 + 200, y0 + 60}));
    page.items.push_back(lineItem("Slanted", {x0, y0}, {x0 + 300, y0 + 60}));
    report.pages.push_back(std::move(page));
    return report;
}

TEST(XlsxLines, RulesBecomeBordersAlongTheirCellEdges)
{
    test::ScratchDir dir;
    const auto file = dir.path() / "ruled.xlsx";
    test::writeFile(file, exportXlsx(ruledTable()));
    ASSERT_EQ(test::runCommand("unzip -t " + test::shellQuote(file.string())).exitCode, 0);
    const auto book = workbook_reader::readWorkbook(file);
    ASSERT_EQ(book.cells.at("A1").value, "'Uraian'");
    ASSERT_EQ(book.cells.at("B3").value, "'200'");
    // sides drawn: l, t, r, b
    const std::map<std::string, std::string> expected = {
        {"A1", "rb"}, {"B1", "b"}, {"A2", "r"}, {"B2", ""}, {"A3", "rb"}, {"B3", "b"},
    };
    for (const auto& [reference, sides] : expected) {
        const auto found = book.borders.find(reference);
        EXPECT_EQ(found == book.borders.end() ? "" : found->second, sides) << reference;
    }
}

}  // namespace
}  // namespace pt::engine
