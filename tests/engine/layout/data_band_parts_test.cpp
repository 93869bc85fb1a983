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

TEST(BandColumnRow, RowsRunAcrossTheColumnsThenDown)
{
    model::Band cards, other;
    BandColumnRow row;
    struct Step {
        const model::Band* band;
        std::size_t page;
        bool printedLast;
        double y;  // the position before it
        double expectedTop;
        int expectedColumn;
        std::size_t printedPage;  // where it ended up: a band may break onto a new page
        double printedTop, printedBottom;
        double expectedBottom;  // of the row, after it
    };
    const Step steps[] = {
        {&cards, 0, false, 100, 100, 0, 0, 100, 130, 130},
        {&cards, 0, true, 130, 100, 1, 0, 100, 150, 150},  // beside the first, the row grows
        {&cards, 0, true, 150, 100, 2, 0, 100, 120, 150},
        {&cards, 0, true, 150, 150, 0, 0, 150, 180, 180},  // three columns: a new row below
        {&cards, 0, true, 180, 150, 1, 0, 150, 180, 180},
        {&other, 0, true, 180, 180, 0, 0, 180, 190, 190},  // another band starts its own row
        {&cards, 0, false, 190, 190, 0, 0, 190, 200, 200},
        {&cards, 0, true, 200, 190, 1, 1, 60, 100, 100},  // it broke onto the next page
        {&cards, 1, true, 100, 60, 2, 1, 60, 90, 100},    // the row goes on there
        {&cards, 2, true, 70, 70, 0, 2, 70, 80, 80},      // a page later: a new row
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(row.start(*s.band, s.page, s.printedLast, s.y), s.expectedTop);
        EXPECT_EQ(row.column(), s.expectedColumn);
        row.printed(s.printedPage, s.printedTop, s.printedBottom, 3);
        EXPECT_DOUBLE_EQ(row.bottom(), s.expectedBottom);
    }
}

}  // namespace
}  // namespace pt::engine::layout
