// A multi-column data band whose rows have details: each master row and its details
// fill one cell of the band's columns, across then down.

#include "engine/layout/layout_helpers.h"

#include <gtest/gtest.h>

namespace pt::engine::layout::testing {
namespace {

constexpr double kTop = 10 * kMm;
constexpr double kLeft = 10 * kMm;

std::shared_ptr<MemoryDataset> owners(const std::vector<std::string>& names)
{
    std::vector<std::vector<Variant>> rows;
    for (const auto& n : names)
        rows.push_back({Variant(n)});
    return table({{"name", FieldType::String}}, std::move(rows));
}

// Items: `count` for each owner, named after it ("B1", "B2", ...).
std::shared_ptr<MemoryDataset> items(const std::vector<std::pair<std::string, int>>& counts)
{
    std::vector<std::vector<Variant>> rows;
    for (const auto& [owner, count] : counts)
        for (int i = 1; i <= count; ++i)
            rows.push_back({Variant(owner), Variant(owner + std::to_string(i))});
    return table({{"owner", FieldType::String}, {"item", FieldType::String}}, std::move(rows));
}

TEST(ColumnCells, EachMasterRowPrintsWithItsDetailsInItsCell)
{
    // Cells are 100 px wide, 10 px apart: a 20 px owner, 15 px per item, a 10 px end.
    Outcome out = prepareFixture("band_columns_details.fr3",
                                 {{"frxDsReport1", owners({"A", "B", "C", "D"})},
                                  {"frxDsReport2", items({{"A", 1}, {"B", 3}, {"C", 2}, {"D", 1}})}});
    ASSERT_TRUE(out.errors.empty()) << out.errors.lines().front();
    ASSERT_EQ(out.report.pages.size(), 1u);
    const PreparedPage& page = out.report.pages[0];

    const double row1 = kTop + 20;                // below the header, which spans the page
    const double row2 = row1 + 20 + 3 * 15 + 10;  // below B, the row's tallest cell
    struct Cell {
        const char* owner;
        int items;
        double x, y;
    };
    const Cell cells[] = {
        {"A", 1, kLeft, row1},
        {"B", 3, kLeft + 110, row1},
        {"C", 2, kLeft + 220, row1},
        {"D", 1, kLeft, row2},
    };
    auto ownerItems = itemsNamed(page, "Owner");
    auto backgrounds = itemsNamed(page, "MasterData1");
    auto itemItems = itemsNamed(page, "Item");
    auto ends = itemsNamed(page, "ItemsEnd");
    ASSERT_EQ(ownerItems.size(), std::size(cells));
    ASSERT_EQ(backgrounds.size(), std::size(cells));
    ASSERT_EQ(itemItems.size(), 7u);
    ASSERT_EQ(ends.size(), std::size(cells));
    std::size_t item = 0;
    for (std::size_t c = 0; c < std::size(cells); ++c) {
        const Cell& cell = cells[c];
        SCOPED_TRACE(cell.owner);
        EXPECT_EQ(textOf(*ownerItems[c]), cell.owner);
        EXPECT_NEAR(ownerItems[c]->box.x, cell.x, 1e-6);
        EXPECT_NEAR(ownerItems[c]->box.y, cell.y, 1e-6);
        // The band's fill covers the cell, not the page's width.
        EXPECT_NEAR(backgrounds[c]->box.x, cell.x, 1e-6);
        EXPECT_NEAR(backgrounds[c]->box.w, 100, 1e-6);
        for (int i = 1; i <= cell.items; ++i, ++item) {
            EXPECT_EQ(textOf(*itemItems[item]), cell.owner + std::to_string(i));
            EXPECT_NEAR(itemItems[item]->box.x, cell.x + 5, 1e-6);
            EXPECT_NEAR(itemItems[item]->box.y, cell.y + 20 + 15.0 * (i - 1), 1e-6);
        }
        // The details' footer closes the cell.
        EXPECT_NEAR(ends[c]->box.x, cell.x + 5, 1e-6);
        EXPECT_NEAR(ends[c]->box.y, cell.y + 20 + 15.0 * cell.items, 1e-6);
    }
    // The band's footer spans the page below the last row of cells.
    auto end = itemsNamed(page, "End");
    ASSERT_EQ(end.size(), 1u);
    EXPECT_NEAR(end[0]->box.x, kLeft, 1e-6);
    EXPECT_NEAR(end[0]->box.y, row2 + 20 + 15 + 10, 1e-6);
}

TEST(ColumnCells, ACellThatRunsOffThePageTakesTheRowOnToTheNext)
{
    // A4 holds 1047 px below the top margin: 20 px header, then rows of cells. B's 70
    // items reach past the page's end; C goes on beside B's rest on the next page.
    Outcome out = prepareFixture("band_columns_details.fr3",
                                 {{"frxDsReport1", owners({"A", "B", "C", "D"})},
                                  {"frxDsReport2", items({{"A", 1}, {"B", 70}, {"C", 1}, {"D", 1}})}});
    ASSERT_TRUE(out.errors.empty()) << out.errors.lines().front();
    ASSERT_EQ(out.report.pages.size(), 2u);
    const PreparedPage& first = out.report.pages[0];
    const PreparedPage& second = out.report.pages[1];
    auto owners1 = itemsNamed(first, "Owner");
    ASSERT_EQ(owners1.size(), 2u);
    EXPECT_EQ(textOf(*owners1[1]), "B");
    EXPECT_NEAR(owners1[1]->box.x, kLeft + 110, 1e-6);

    // B's items go on at the top of the next page, in B's column.
    auto items2 = itemsNamed(second, "Item");
    ASSERT_FALSE(items2.empty());
    EXPECT_NEAR(items2[0]->box.x, kLeft + 115, 1e-6);
    EXPECT_NEAR(items2[0]->box.y, kTop, 1e-6);
    const double bBottom = itemsNamed(second, "ItemsEnd")[0]->box.bottom();

    auto owners2 = itemsNamed(second, "Owner");
    ASSERT_EQ(owners2.size(), 2u);
    EXPECT_EQ(textOf(*owners2[0]), "C");
    EXPECT_NEAR(owners2[0]->box.x, kLeft + 220, 1e-6);
    EXPECT_NEAR(owners2[0]->box.y, kTop, 1e-6);
    EXPECT_EQ(textOf(*owners2[1]), "D");
    EXPECT_NEAR(owners2[1]->box.x, kLeft, 1e-6);
    EXPECT_NEAR(owners2[1]->box.y, bBottom, 1e-6);
}

TEST(ColumnCells, KeepFooterTakesTheLastRowOfCellsAlong)
{
    // 21 rows of 45 px cells, then a 75 px row: it ends 7 px above the page's end, where
    // the 20 px footer does not fit.
    std::vector<std::string> names;
    std::vector<std::pair<std::string, int>> counts;
    for (int i = 1; i <= 66; ++i) {
        names.push_back("M" + std::to_string(i));
        counts.push_back({names.back(), i == 65 ? 3 : i == 66 ? 2 : 1});
    }
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        ErrorSink loadErrors;
        model::Report report = model::loadReportFromFile(fixturePath("band_columns_details.fr3"), loadErrors);
        report.findBand("MasterData1")->keepFooter = keep;
        Outcome out =
            prepareReportFrom(report, {{"frxDsReport1", owners(names)}, {"frxDsReport2", items(counts)}});
        ASSERT_TRUE(out.errors.empty()) << out.errors.lines().front();
        ASSERT_EQ(out.report.pages.size(), 2u);
        const PreparedPage& second = out.report.pages[1];
        auto moved = itemsNamed(second, "Owner");
        EXPECT_EQ(itemsNamed(out.report.pages[0], "Owner").size(), keep ? 63u : 66u);
        ASSERT_EQ(moved.size(), keep ? 3u : 0u);
        for (std::size_t c = 0; c < moved.size(); ++c) {
            EXPECT_EQ(textOf(*moved[c]), names[63 + c]);
            EXPECT_NEAR(moved[c]->box.x, kLeft + 110.0 * double(c), 1e-6);
            EXPECT_NEAR(moved[c]->box.y, kTop, 1e-6);
        }
        auto end = itemsNamed(second, "End");
        ASSERT_EQ(end.size(), 1u);
        EXPECT_NEAR(end[0]->box.y, kTop + (keep ? 75 : 0), 1e-6);
    }
}

}  // namespace
}  // namespace pt::engine::layout::testing
