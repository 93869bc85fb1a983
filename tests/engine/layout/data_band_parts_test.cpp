// The bookkeeping of data bands alone: which headers a new page prints again, which data
// sources are being walked, and rows of a multi-column data band.

#include "engine/layout/active_data_bands.h"
#include "engine/layout/band_column_row.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace pt::engine::layout {
namespace {

std::unique_ptr<model::Band> band(const std::string& name, bool reprint)
{
    auto b = std::make_unique<model::Band>();
    b->name = name;
    b->reprintOnNewPage = reprint;
    return b;
}

std::vector<std::string> names(const std::vector<const model::Band*>& bands)
{
    std::vector<std::string> out;
    for (const auto* b : bands)
        out.push_back(b->name);
    return out;
}

// A master with a reprinted header and two reprinted groups around a detail band with
// a header that is not reprinted and one reprinted group.
struct Tree {
    std::unique_ptr<model::Band> masterHeader = band("MasterHeader", true);
    std::unique_ptr<model::Band> outerGroup = band("OuterGroup", true);
    std::unique_ptr<model::Band> innerGroup = band("InnerGroup", true);
    std::unique_ptr<model::Band> detailHeader = band("DetailHeader", false);
    std::unique_ptr<model::Band> detailGroup = band("DetailGroup", true);
    DataNode master, detail;

    Tree()
    {
        master.header = masterHeader.get();
        master.groups = {{outerGroup.get(), nullptr}, {innerGroup.get(), nullptr}};
        detail.header = detailHeader.get();
        detail.groups = {{detailGroup.get(), nullptr}};
    }
};

TEST(ActiveDataBands, ANewPageRepeatsThePrintedHeadersOfTheOpenGroups)
{
    struct Case {
        const char* name;
        bool masterHeaderPrinted;
        std::size_t masterGroups, detailGroups;
        bool breakOnInnerGroup;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"nothing printed yet", false, 0, 0, false, {}},
        {"the header alone", true, 0, 0, false, {"MasterHeader"}},
        {"outer group open", true, 1, 0, false, {"MasterHeader", "OuterGroup"}},
        {"every group open, outermost first",
         true,
         2,
         1,
         false,
         {"MasterHeader", "OuterGroup", "InnerGroup", "DetailGroup"}},
        {"the breaking band prints itself", true, 2, 1, true, {"MasterHeader", "OuterGroup", "DetailGroup"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tree tree;
        ActiveDataBands active;
        ActiveDataBands::Scope master(active, tree.master, nullptr);
        master.entry().headerPrinted = c.masterHeaderPrinted;
        master.entry().openGroups = c.masterGroups;
        ActiveDataBands::Scope detail(active, tree.detail, nullptr);
        detail.entry().headerPrinted = true;  // not reprinted all the same
        detail.entry().openGroups = c.detailGroups;
        EXPECT_EQ(names(active.headersToReprint(c.breakOnInnerGroup ? tree.innerGroup.get() : nullptr)),
                  c.expected);
    }
}

TEST(ActiveDataBands, ABandLeavesWhenItsScopeEnds)
{
    Tree tree;
    MemoryDataset rows({{"a", FieldType::String}}, RowStore());
    DataCursor masterData("Master", rows), detailData("Detail", rows);
    ActiveDataBands active;
    ActiveDataBands::Scope master(active, tree.master, &masterData);
    master.entry().openGroups = 1;
    {
        ActiveDataBands::Scope detail(active, tree.detail, &detailData);
        detail.entry().openGroups = 1;
        EXPECT_TRUE(active.iterates(&masterData));
        EXPECT_TRUE(active.iterates(&detailData));
        EXPECT_EQ(names(active.headersToReprint(nullptr)),
                  (std::vector<std::string>{"OuterGroup", "DetailGroup"}));
    }
    EXPECT_TRUE(active.iterates(&masterData));
    EXPECT_FALSE(active.iterates(&detailData));
    EXPECT_EQ(names(active.headersToReprint(nullptr)), std::vector<std::string>{"OuterGroup"});
}

TEST(BandColumnRow, CellsRunAcrossTheColumnsThenDown)
{
    // Each step opens a cell, prints in it (or not) and closes it; `prints` counts the
    // bands printed anywhere, so a band printed between two cells ends the row.
    BandColumnRow row;
    struct Step {
        Sheet sheet;
        std::uint32_t prints;  // when the cell opens
        double y;              // the position before it
        double expectedTop;
        int expectedColumn;
        Sheet endSheet;  // where the cell ended: it may run onto a new page
        std::uint32_t printed;
        double endY, sheetTop;
        double expectedBottom;  // of the row, after it
    };
    const Sheet p0{0, 0}, p1{1, 0}, p2{2, 0}, p2c1{2, 1};
    const Step steps[] = {
        {p0, 0, 100, 100, 0, p0, 1, 130, 0, 130},
        {p0, 1, 130, 100, 1, p0, 3, 150, 0, 150},  // beside the first, the row grows
        {p0, 3, 150, 100, 2, p0, 4, 120, 0, 150},
        {p0, 4, 150, 150, 0, p0, 5, 180, 0, 180},  // three columns: a new row below
        {p0, 5, 180, 150, 1, p0, 5, 180, 0, 180},  // nothing printed: the column stays free
        {p0, 5, 180, 150, 1, p0, 6, 170, 0, 180},
        {p0, 7, 180, 180, 0, p0, 8, 190, 0, 190},     // something printed between: a new row
        {p0, 8, 190, 180, 1, p1, 9, 100, 60, 100},    // it ran onto the next page
        {p1, 9, 100, 60, 2, p1, 10, 90, 60, 100},     // the row goes on there, from its top
        {p2, 10, 70, 70, 0, p2, 11, 80, 70, 80},      // a page later: a new row
        {p2c1, 11, 70, 70, 0, p2c1, 12, 75, 70, 75},  // so does the page's next column
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(row.open(s.sheet, s.prints, s.y), s.expectedTop);
        EXPECT_EQ(row.column(), s.expectedColumn);
        row.close(s.endSheet, s.printed, s.endY, s.sheetTop, 3);
        EXPECT_DOUBLE_EQ(row.bottom(), s.expectedBottom);
    }
}

}  // namespace
}  // namespace pt::engine::layout
