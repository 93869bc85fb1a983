// Aggregates printed ahead of the rows they add up: a title's grand total, a header's
// and a group header's totals, a page header's page total, nested groups.

#include "layout_helpers.h"

#include <gtest/gtest.h>

namespace pt::engine::layout::testing {
namespace {

std::shared_ptr<MemoryDataset> categories()
{
    return table({{"cat", FieldType::String}, {"amount", FieldType::Integer}}, {{Variant("A"), Variant(10)},
                                                                                {Variant("A"), Variant(5)},
                                                                                {Variant("B"), Variant(7)},
                                                                                {Variant("C"), Variant(1)},
                                                                                {Variant("C"), Variant(2)},
                                                                                {Variant("C"), Variant(3)}});
}

Outcome prepareWithPasses(const std::string& fixture, bool doublePass, std::shared_ptr<MemoryDataset> data)
{
    ErrorSink loadErrors;
    model::Report report = model::loadReportFromFile(fixturePath(fixture), loadErrors);
    EXPECT_TRUE(loadErrors.empty());
    report.engineOptions.doublePass = doublePass;
    return prepareReportFrom(report, {{"frxDsReport1", std::move(data)}});
}

TEST(TotalsAhead, TitleHeaderAndGroupHeaderShowTheTotalsOfTheRowsTheyIntroduce)
{
    struct Case {
        bool doublePass;
        // The group header's script counts its printings: a single-pass report shows
        // them as one pass makes them, a double-pass one carries the first pass's on.
        std::vector<std::string> groupTitles;
    };
    const std::vector<Case> cases{
        {false, {"Group 1 A: 15 in 2", "Group 2 B: 7 in 1", "Group 3 C: 6 in 3"}},
        {true, {"Group 4 A: 15 in 2", "Group 5 B: 7 in 1", "Group 6 C: 6 in 3"}},
    };
    for (const auto& c : cases) {
        Outcome out = prepareWithPasses("totals_ahead.fr3", c.doublePass, categories());
        ASSERT_TRUE(out.errors.empty()) << out.errors.lines().front();
        ASSERT_EQ(out.report.pages.size(), 1u);
        EXPECT_EQ(out.endDocCalls, 1);
        EXPECT_EQ(textsNamed(out.report, "TitleTotal"), (std::vector<std::string>{"Total 28 in 6 rows"}))
            << c.doublePass;
        EXPECT_EQ(textsNamed(out.report, "HeaderMax"), (std::vector<std::string>{"Largest 10"}))
            << c.doublePass;
        EXPECT_EQ(textsNamed(out.report, "GroupTitle"), c.groupTitles) << c.doublePass;
        // A running total asked for shows what came before, not the group's own rows.
        EXPECT_EQ(textsNamed(out.report, "GroupRunning"),
                  (std::vector<std::string>{"Before 0", "Before 15", "Before 22"}))
            << c.doublePass;
        // Footers keep showing what they always did.
        EXPECT_EQ(textsNamed(out.report, "Subtotal"),
                  (std::vector<std::string>{"Subtotal 15", "Subtotal 7", "Subtotal 6"}))
            << c.doublePass;
        EXPECT_EQ(textsNamed(out.report, "Amount"),
                  (std::vector<std::string>{"10", "5", "7", "1", "2", "3"}));
    }
}

TEST(TotalsAhead, NestedGroupHeadersShowTheirOwnGroupsTotals)
{
    auto data = table({{"region", FieldType::String}, {"city", FieldType::String}, {"n", FieldType::Integer}},
                      {{Variant("N"), Variant("Bandung"), Variant(1)},
                       {Variant("N"), Variant("Bandung"), Variant(2)},
                       {Variant("N"), Variant("Bogor"), Variant(3)},
                       {Variant("S"), Variant("Kediri"), Variant(5)},
                       {Variant("S"), Variant("Malang"), Variant(6)},
                       {Variant("S"), Variant("Malang"), Variant(7)}});
    for (bool doublePass : {false, true}) {
        Outcome out = prepareWithPasses("nested_totals_ahead.fr3", doublePass, data);
        ASSERT_TRUE(out.errors.empty()) << out.errors.lines().front();
        EXPECT_EQ(textsNamed(out.report, "Region"), (std::vector<std::string>{"N 6", "S 18"})) << doublePass;
        EXPECT_EQ(textsNamed(out.report, "City"),
                  (std::vector<std::string>{"Bandung 3 2", "Bogor 3 1", "Kediri 5 1", "Malang 13 2"}))
            << doublePass;
        EXPECT_EQ(textsNamed(out.report, "CityTotal"), (std::vector<std::string>{"3", "3", "5", "13"}));
        EXPECT_EQ(textsNamed(out.report, "RegionTotal"), (std::vector<std::string>{"6", "18"}));
    }
}

TEST(TotalsAhead, PageHeaderShowsItsPageAndAReprintedGroupHeaderItsWholeGroup)
{
    // Page 1 holds the page header, the group header and rows 1 to 5; page 2 the page
    // header, the group header again and rows 6 to 8.
    std::vector<std::vector<Variant>> rows;
    for (int n = 1; n <= 8; ++n)
        rows.push_back({Variant("A"), Variant(n)});
    auto data = table({{"cat", FieldType::String}, {"amount", FieldType::Integer}}, rows);
    Outcome out = prepareWithPasses("totals_ahead_pages.fr3", false, data);
    ASSERT_TRUE(out.errors.empty()) << out.errors.lines().front();
    ASSERT_EQ(out.report.pages.size(), 2u);
    EXPECT_EQ(textsNamed(out.report, "PageTotal"), (std::vector<std::string>{"Page 1: 15", "Page 2: 21"}));
    EXPECT_EQ(textsNamed(out.report, "GroupTotal"), (std::vector<std::string>{"A 36", "A 36"}));
    EXPECT_EQ(itemsNamed(out.report.pages[1], "Amount").size(), 3u);
}

TEST(TotalsAhead, AFailingReportReportsItsErrorOnce)
{
    // The pass that records the totals meets the same error as the final one.
    auto data = table({{"cat", FieldType::String}, {"amount", FieldType::Integer}},
                      {{Variant("A"), Variant(10)}, {Variant("B"), Variant(7)}});
    ErrorSink loadErrors;
    model::Report report = model::loadReportFromFile(fixturePath("totals_ahead.fr3"), loadErrors);
    for (auto& page : report.pages)
        for (auto& band : page->bands)
            if (band->name == "MasterData1")
                band->views.front()->memo()->text = "[1 div 0]";
    Outcome out = prepareReportFrom(report, {{"frxDsReport1", data}});
    ASSERT_EQ(out.errors.lines().size(), 1u);
    EXPECT_NE(out.errors.lines().front().find("Amount"), std::string::npos) << out.errors.lines().front();
    EXPECT_EQ(out.endDocCalls, 0);
}

}  // namespace
}  // namespace pt::engine::layout::testing
