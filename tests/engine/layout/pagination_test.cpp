// Page breaks, repeated page bands, columns and page numbers, checked by position.

#include "layout_helpers.h"

#include "engine/model/data_sources.h"

#include <gtest/gtest.h>

namespace pt::engine::layout::testing {
namespace {

// Box positions are measured from the paper's edge, so every expected x and y below adds these
// margins to offsets inside the page.
constexpr double kTop = 10 * kMm;   // 10 mm top margin
constexpr double kLeft = 10 * kMm;  // 10 mm left margin

// Builds a one-column String table whose rows read "Item 1" up to "Item count", in order; a count
// of 0 or less gives an empty table. Row r of a list therefore has the text "Item r".
std::shared_ptr<MemoryDataset> namedItems(int count)
{
    std::vector<std::vector<Variant>> rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back({Variant("Item " + std::to_string(i))});
    return table({{"name", FieldType::String}}, std::move(rows));
}

// Fifty rows on list.fr3 must split 32/18 over two pages, with the page header and footer printed
// on both pages, and the end of the document reached exactly once.
TEST(Pagination, ListOverflowsOntoSecondPageWithHeaderRepeated)
{
    Outcome out = prepareFixture("list.fr3", {{"frxDsReport1", namedItems(50)}});
    // The streamed message is built only when the assertion fails, so front() is never called on
    // an empty error list.
    ASSERT_TRUE(out.errors.empty()) << out.errors.lines().front();
    ASSERT_EQ(out.report.pages.size(), 2u);
    EXPECT_EQ(out.endDocCalls, 1);

    // A4 with 10 mm margins: rows of 30 px start below the 40 px header and stop above
    // the 20 px footer, so 32 rows fit on the first page.
    const double bodyTop = kTop + 40;
    // The bottom edge is 297 mm of A4 less the 10 mm margin; the 20 px footer is anchored with its
    // bottom on that edge.
    const double footerTop = (297 - 10) * kMm - 20;
    // The counts must add up to the 50 rows of the data; any row dropped or printed twice changes
    // them.
    const std::vector<std::size_t> rowsPerPage{32, 18};
    // Runs across both pages, so the first row checked on page 2 must be "Item 33", not "Item 1".
    int expected = 1;
    for (std::size_t p = 0; p < 2; ++p) {
        const PreparedPage& page = out.report.pages[p];
        EXPECT_DOUBLE_EQ(page.paperWidth, 210);
        auto headers = itemsNamed(page, "HeaderText");
        ASSERT_EQ(headers.size(), 1u);
        EXPECT_NEAR(headers[0]->box.y, kTop, 1e-6);
        // The header text carries the page number, so this shows that the header is evaluated
        // again on every page rather than copied from page 1.
        EXPECT_EQ(textOf(*headers[0]), "Items, page " + std::to_string(p + 1));

        auto rows = itemsNamed(page, "ItemName");
        ASSERT_EQ(rows.size(), rowsPerPage[p]);
        for (std::size_t r = 0; r < rows.size(); ++r, ++expected) {
            EXPECT_EQ(textOf(*rows[r]), "Item " + std::to_string(expected));
            // Each row's memo sits 5 px below its band top, and bands follow at 30 px steps; r
            // starts again at 0 on each page, so page 2's rows begin again just under its header.
            EXPECT_NEAR(rows[r]->box.y, bodyTop + 5 + 30.0 * double(r), 1e-6);
            EXPECT_NEAR(rows[r]->box.x, kLeft + 10, 1e-6);
            // Checks every row on every page, so the last row of a page may touch the footer but
            // never overlap it.
            EXPECT_LE(rows[r]->box.bottom(), footerTop);
        }
        auto footers = itemsNamed(page, "FooterText");
        ASSERT_EQ(footers.size(), 1u);
        EXPECT_NEAR(footers[0]->box.y, footerTop, 1e-6);
    }
    // Line# keeps counting across the page break.
    EXPECT_EQ(textOf(*itemsNamed(out.report.pages[1], "ItemLine").front()), "33");
}

// pages.fr3 runs two passes: "Numbers" shows page/total, and the total (3) is known only after the
// first pass has counted the pages.
TEST(Pagination, DoublePassKnowsTotalPagesAndMovesBandsThatDoNotFit)
{
    Outcome out = prepareFixture("pages.fr3", {});
    ASSERT_TRUE(out.errors.empty()) << out.errors.lines().front();
    ASSERT_EQ(out.report.pages.size(), 3u);
    EXPECT_EQ(textsNamed(out.report, "Numbers"), (std::vector<std::string>{"1/3", "2/3", "3/3"}));
    EXPECT_EQ(textsNamed(out.report, "Block"), (std::vector<std::string>{"Block 1", "Block 2", "Block 3"}));

    // Page 1: the title, no page header, the first block below the title.
    const auto& first = out.report.pages[0];
    EXPECT_EQ(itemsNamed(first, "Running").size(), 0u);
    ASSERT_EQ(itemsNamed(first, "Title").size(), 1u);
    // The 30 px offset puts the first block directly under the title band, with no page header
    // above it.
    EXPECT_NEAR(itemsNamed(first, "Block")[0]->box.y, kTop + 30, 1e-6);
    // A 200 px block does not fit below the first one: it opens page 2 under the header.
    for (std::size_t p = 1; p < 3; ++p) {
        const auto& page = out.report.pages[p];
        EXPECT_EQ(itemsNamed(page, "Title").size(), 0u);
        ASSERT_EQ(itemsNamed(page, "Running").size(), 1u);
        ASSERT_EQ(itemsNamed(page, "Block").size(), 1u);
        // On later pages the block starts right below the 20 px page header, not below any
        // leftover space.
        EXPECT_NEAR(itemsNamed(page, "Block")[0]->box.y, kTop + 20, 1e-6);
    }
    // The footer sits on the bottom margin of the 100 mm page.
    EXPECT_NEAR(itemsNamed(out.report.pages[2], "Numbers")[0]->box.y, 90 * kMm - 20, 1e-6);
}

// columns.fr3 has eight cells: six fill page 1 (three per column), and two go to page 2.
TEST(Pagination, ColumnsFillDownThenAcross)
{
    Outcome out = prepareFixture("columns.fr3", {});
    ASSERT_TRUE(out.errors.empty()) << out.errors.lines().front();
    // 80 mm of height hold three 100 px rows per column; two 90 mm columns per page.
    ASSERT_EQ(out.report.pages.size(), 2u);
    auto cells = itemsNamed(out.report.pages[0], "Cell");
    ASSERT_EQ(cells.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(textOf(*cells[i]), std::to_string(i + 1));
        // Cells 0–2 fill the first column, and cells 3–5 the second, offset by one 90 mm column
        // width; i % 3 gives the row within a column, e.g. cell 4 lands at row 1, 100 px below the
        // top.
        EXPECT_NEAR(cells[i]->box.x, kLeft + (i < 3 ? 0 : 90 * kMm), 1e-6);
        EXPECT_NEAR(cells[i]->box.y, kTop + 100.0 * double(i % 3), 1e-6);
    }
    auto rest = itemsNamed(out.report.pages[1], "Cell");
    ASSERT_EQ(rest.size(), 2u);
    // A new page restarts at the first column's top-left, not where the second column stopped.
    EXPECT_NEAR(rest[0]->box.x, kLeft, 1e-6);
    EXPECT_NEAR(rest[0]->box.y, kTop, 1e-6);
}

// page.items is read in print order, so this shows each child band printed right after its parent,
// before the next data row.
TEST(Pagination, ChildBandsFollowTheirBand)
{
    Outcome out = prepareFixture("child.fr3", {});
    ASSERT_TRUE(out.errors.empty()) << out.errors.lines().front();
    ASSERT_EQ(out.report.pages.size(), 1u);
    const auto& page = out.report.pages[0];
    std::vector<std::string> order;
    std::vector<double> tops;
    for (const auto& item : page.items) {
        order.push_back(textOf(item));
        tops.push_back(item.box.y);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Row 1", "note 1", "Row 2", "note 2", "shown"}));
    // The offsets give 25 px for each row band and 15 px for each child band, e.g. Row 2 at 25 +
    // 15 = 40.
    const std::vector<double> expected{kTop, kTop + 25, kTop + 40, kTop + 65, kTop + 80};
    ASSERT_EQ(tops.size(), expected.size());
    for (std::size_t i = 0; i < tops.size(); ++i)
        EXPECT_NEAR(tops[i], expected[i], 1e-6) << order[i];
}

// The data is registered under a name the template does not use, so preparation fails before any
// page: no pages, no end-of-document call and exactly one error line.
TEST(DataSources, MissingDataSetGivesErrorAndNoPages)
{
    Outcome out = prepareFixture("list.fr3", {{"frxDsReport2", namedItems(3)}});
    EXPECT_TRUE(out.report.pages.empty());
    EXPECT_EQ(out.endDocCalls, 0);
    ASSERT_EQ(out.errors.lines().size(), 1u);
    // The expected line comes from the engine's own message function, so the test checks which
    // dataset is named, not the wording.
    EXPECT_EQ(out.errors.lines()[0], model::datasetDoesNotExistMessage("frxDsReport1"));
}

// The key is given in capitals and must still bind to the template's "frxDsReport1".
TEST(DataSources, UserNamesMatchWithoutRegardToCase)
{
    Outcome out = prepareFixture("list.fr3", {{"FRXDSREPORT1", namedItems(2)}});
    ASSERT_TRUE(out.errors.empty()) << out.errors.lines().front();
    EXPECT_EQ(textsNamed(out.report, "ItemName"), (std::vector<std::string>{"Item 1", "Item 2"}));
}

}  // namespace
}  // namespace pt::engine::layout::testing

namespace pt::engine::layout::testing {
namespace {

TEST(Pagination, BandMovedToTheNextPageIsShownOnce)
{
    ErrorSink loadErrors;
    model::Report report = model::loadReportFromFile(fixturePath("list.fr3"), loadErrors);
    report.scriptText =
        "var shown: Integer;\r\n"
        "procedure CountRow(Sender: TfrxComponent);\r\n"
        "begin\r\n  shown := shown + 1;\r\nend;\r\n"
        "begin\r\n  shown := 0;\r\nend.";
    // ItemLine now shows the script counter, which goes up on each OnBeforePrint; if row 33's
    // event also ran for its attempt on page 1, page 2 would start at 34.
    model::View& line = *report.findView("ItemLine");
    line.events["OnBeforePrint"] = "CountRow";
    line.memo()->text = "[shown]";
    // With suppressRepeated, a value equal to the previous one is hidden; if the value from the
    // attempt that did not fit were remembered, page 2's "Item 33" would print blank.
    report.findView("ItemName")->memo()->suppressRepeated = true;
    std::vector<std::vector<Variant>> rows;
    for (int i = 1; i <= 40; ++i)
        rows.push_back({Variant("Item " + std::to_string(i))});
    Outcome out = prepareReportFrom(report, {{"frxDsReport1", table({{"name", FieldType::String}}, rows)}});
    ASSERT_TRUE(out.errors.empty()) << out.errors.lines().front();
    ASSERT_EQ(out.report.pages.size(), 2u);
    // Row 33 was evaluated on page 1, did not fit, and printed on page 2: its event ran
    // once and its value, new to the list, is not taken for a repeat.
    const auto& second = out.report.pages[1];
    EXPECT_EQ(textOf(*itemsNamed(second, "ItemLine").front()), "33");
    EXPECT_EQ(textOf(*itemsNamed(second, "ItemName").front()), "Item 33");
    // Forty rows, with the page 2 counter ending at 40, means every row's event ran exactly once
    // across the break.
    EXPECT_EQ(textOf(*itemsNamed(second, "ItemLine").back()), "40");
}

}  // namespace
}  // namespace pt::engine::layout::testing

namespace pt::engine::layout::testing {
namespace {

TEST(Pagination, ColumnHeadersAndFootersFrameEveryColumn)
{
    Outcome out = prepareFixture("column_bands.fr3", {});
    ASSERT_TRUE(out.errors.empty()) << out.errors.lines().front();
    // 80 mm of height: page header and column header take 40 px, the column footer
    // keeps 20 px free, so two 100 px rows fit in a column.
    ASSERT_EQ(out.report.pages.size(), 2u);
    struct Expect {
        std::string text;
        double x, y;
    };
    // The second column starts one 90 mm column width to the right of the left margin.
    const double column2 = kLeft + 90 * kMm;
    // The page header appears once per page, while each column gets its own "top" and "end"; "end"
    // sits at 40 + 2 × 100 = 240, right under the second row.
    const std::vector<Expect> first{
        {"heading", kLeft, kTop},  {"top", kLeft, kTop + 20},  {"1", kLeft, kTop + 40},
        {"2", kLeft, kTop + 140},  {"end", kLeft, kTop + 240}, {"top", column2, kTop + 20},
        {"3", column2, kTop + 40}, {"4", column2, kTop + 140}, {"end", column2, kTop + 240},
    };
    const auto& items = out.report.pages[0].items;
    ASSERT_EQ(items.size(), first.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(textOf(items[i]), first[i].text);
        EXPECT_NEAR(items[i].box.x, first[i].x, 1e-6) << i;
        EXPECT_NEAR(items[i].box.y, first[i].y, 1e-6) << i;
    }
    std::vector<std::string> second;
    for (const auto& item : out.report.pages[1].items)
        second.push_back(textOf(item));
    // Row 5 goes to a fresh page that repeats the page header and frames its single-row column
    // again.
    EXPECT_EQ(second, (std::vector<std::string>{"heading", "top", "5", "end"}));
}

}  // namespace
}  // namespace pt::engine::layout::testing

namespace pt::engine::layout::testing {
namespace {

// list.fr3 with a 30 px footer under its data band.
model::Report listWithFooter(bool keepFooter)
{
    ErrorSink loadErrors;
    model::Report report = model::loadReportFromFile(fixturePath("list.fr3"), loadErrors);
    // The footer band is built by hand: top 150 is its place in the template, and only its 30 px
    // height matters for the layout checks below.
    auto footer = std::make_unique<model::Band>();
    footer->kind = model::BandKind::Footer;
    footer->name = "Footer1";
    footer->top = 150;
    footer->height = 30;
    auto text = std::make_unique<model::View>();
    text->kind = model::ViewKind::Memo;
    text->name = "FooterLine";
    text->width = 200;
    text->height = 20;
    model::Memo memo;
    memo.text = "end";
    text->content = memo;
    footer->views.push_back(std::move(text));
    // The footer is appended after the page's existing bands.
    report.findPage("Page1")->bands.push_back(std::move(footer));
    // keepFooter asks that the footer not be left alone on a page: the last data row moves along
    // with it.
    report.findBand("MasterData1")->keepFooter = keepFooter;
    return report;
}

TEST(Pagination, GroupHeaderThatBreaksThePagePrintsOnceAtItsTop)
{
    // Group A fills the first page to 300 of its 302 px; group B's header does not fit
    // below it, and group B itself runs over a second page break.
    std::vector<std::vector<Variant>> rows;
    // Fourteen A rows fill page 1 to 300 of its 302 px, leaving too little room for group B's
    // header.
    for (int i = 1; i <= 14; ++i)
        rows.push_back({Variant("A"), Variant("A" + std::to_string(i))});
    for (int i = 1; i <= 20; ++i)
        rows.push_back({Variant("B"), Variant("B" + std::to_string(i))});
    Outcome out =
        prepareFixture("group_reprint.fr3",
                       {{"frxDsReport1",
                         table({{"cat", FieldType::String}, {"name", FieldType::String}}, std::move(rows))}});
    ASSERT_TRUE(out.errors.empty()) << out.errors.lines().front();
    ASSERT_EQ(out.report.pages.size(), 3u);
    EXPECT_EQ(textsNamed(out.report, "GroupTitle"),
              (std::vector<std::string>{"Group A", "Group B", "Group B"}));
    // Pages 2 and 3 both begin with group B's title at the top margin and the first row 20 px
    // below it, so the header was reprinted on page 3.
    for (std::size_t p = 1; p < 3; ++p) {
        const auto& page = out.report.pages[p];
        auto titles = itemsNamed(page, "GroupTitle");
        ASSERT_EQ(titles.size(), 1u) << "page " << p + 1;
        EXPECT_NEAR(titles[0]->box.y, kTop, 1e-6);
        auto rowItems = itemsNamed(page, "Row");
        ASSERT_FALSE(rowItems.empty());
        EXPECT_NEAR(rowItems[0]->box.y, kTop + 20, 1e-6);
    }
    // B1 opens page 2 and B15 opens page 3, so fourteen B rows fit on page 2.
    EXPECT_EQ(textOf(*itemsNamed(out.report.pages[1], "Row")[0]), "B1");
    EXPECT_EQ(textOf(*itemsNamed(out.report.pages[2], "Row")[0]), "B15");
}

TEST(Pagination, KeepFooterTakesTheLastRowAlong)
{
    // 32 rows fill the first page exactly; the footer does not fit below them.
    std::vector<std::vector<Variant>> rows;
    for (int i = 1; i <= 32; ++i)
        rows.push_back({Variant("Item " + std::to_string(i))});
    auto data = table({{"name", FieldType::String}}, rows);
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        Outcome out = prepareReportFrom(listWithFooter(keep), {{"frxDsReport1", data}});
        ASSERT_TRUE(out.errors.empty()) << out.errors.lines().front();
        ASSERT_EQ(out.report.pages.size(), 2u);
        // With keepFooter, row 32 leaves page 1 and goes with the footer, even though it would
        // fit.
        EXPECT_EQ(itemsNamed(out.report.pages[0], "ItemName").size(), keep ? 31u : 32u);
        const auto& second = out.report.pages[1];
        auto moved = itemsNamed(second, "ItemName");
        ASSERT_EQ(moved.size(), keep ? 1u : 0u);
        const double bodyTop = kTop + 40;
        if (keep) {
            EXPECT_EQ(textOf(*moved[0]), "Item 32");
            EXPECT_NEAR(moved[0]->box.y, bodyTop + 5, 1e-6);
        }
        ASSERT_EQ(itemsNamed(second, "FooterLine").size(), 1u);
        // The footer follows directly after the moved row (30 px lower), or takes the body's first
        // place when no row moved.
        EXPECT_NEAR(itemsNamed(second, "FooterLine")[0]->box.y, bodyTop + (keep ? 30 : 0), 1e-6);
    }
}

}  // namespace
}  // namespace pt::engine::layout::testing
