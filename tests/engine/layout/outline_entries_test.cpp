// Outline entries: one per printing of a band with an outline text, on the page where
// the band printed, at its top, nested under the entry of the band around it.

#include "engine/layout/band_tree.h"
#include "engine/layout/outline_entries.h"
#include "layout_helpers.h"

#include <gtest/gtest.h>

namespace pt::engine::layout::testing {
namespace {

// One outline entry flattened with the index of its page; defaulted equality lets whole lists be
// compared in one EXPECT_EQ.
struct Entry {
    std::string text;
    int level;
    std::size_t page;
    friend bool operator==(const Entry&, const Entry&) = default;
};

// Gives gtest a readable form of Entry in failure messages; it is found by argument-dependent
// lookup in this namespace.
std::ostream& operator<<(std::ostream& out, const Entry& e)
{
    return out << "{" << e.text << ", " << e.level << ", page " << e.page << "}";
}

std::vector<Entry> entriesOf(const PreparedReport& report)
{
    std::vector<Entry> out;
    for (std::size_t p = 0; p < report.pages.size(); ++p)
        for (const auto& e : report.pages[p].outline)
            out.push_back({e.text, e.level, p});
    return out;
}

TEST(OutlineEntries, GroupHeaderEntriesHoldTheirRowsEntries)
{
    auto data = table({{"region", FieldType::String}, {"city", FieldType::String}, {"n", FieldType::Integer}},
                      {{Variant("N"), Variant("Bandung"), Variant(1)},
                       {Variant("N"), Variant("Bogor"), Variant(3)},
                       {Variant("S"), Variant("Kediri"), Variant(5)}});
    // Each mode loads a fresh report, and both must give the same entries; the flag is streamed
    // into the failure message to tell the modes apart.
    for (bool doublePass : {false, true}) {
        ErrorSink loadErrors;
        model::Report report = model::loadReportFromFile(fixturePath("nested_totals_ahead.fr3"), loadErrors);
        report.engineOptions.doublePass = doublePass;
        Outcome out = prepareReportFrom(report, {{"frxDsReport1", data}});
        ASSERT_TRUE(out.errors.empty()) << out.errors.lines().front();
        ASSERT_EQ(out.report.pages.size(), 1u);
        // The city header has no outline text: rows nest right under their region.
        EXPECT_EQ(
            entriesOf(out.report),
            (std::vector<Entry>{{"N", 0, 0}, {"Row 1", 1, 0}, {"Row 3", 1, 0}, {"S", 0, 0}, {"Row 5", 1, 0}}))
            << doublePass;
        // Each entry stands at the top of its band.
        const PreparedPage& page = out.report.pages[0];
        const auto regions = itemsNamed(page, "Region");
        const auto rows = itemsNamed(page, "Amount");
        ASSERT_EQ(regions.size(), 2u);
        ASSERT_EQ(rows.size(), 3u);
        // The tops are listed in the same order as the expected entries: region N, its two rows,
        // region S, its one row.
        const std::vector<double> tops{regions[0]->box.y, rows[0]->box.y, rows[1]->box.y, regions[1]->box.y,
                                       rows[2]->box.y};
        for (std::size_t i = 0; i < tops.size(); ++i)
            EXPECT_DOUBLE_EQ(page.outline[i].y, tops[i]) << i;
    }
}

TEST(OutlineEntries, AnEntryIsOnThePageWhereItsBandPrinted)
{
    std::vector<std::vector<Variant>> rows;
    // Rows 1 to 6 form group A and rows 7 and 8 group B.
    for (int n = 1; n <= 8; ++n)
        rows.push_back({Variant(n <= 6 ? "A" : "B"), Variant(n)});
    auto data = table({{"cat", FieldType::String}, {"amount", FieldType::Integer}}, rows);
    ErrorSink loadErrors;
    model::Report report = model::loadReportFromFile(fixturePath("totals_ahead_pages.fr3"), loadErrors);
    // Each outline text is an expression over a data field, so every printing of the band yields
    // its own text.
    for (auto& band : report.pages.front()->bands) {
        if (band->name == "GroupHeader1")
            band->outlineText = "<frxDsReport1.\"cat\">";
        if (band->name == "MasterData1")
            band->outlineText = "<frxDsReport1.\"amount\">";
    }
    Outcome out = prepareReportFrom(report, {{"frxDsReport1", data}});
    ASSERT_TRUE(out.errors.empty()) << out.errors.lines().front();
    // Row 6 lands on the second page yet stays at level 1 under A, whose entry is on the first:
    // nesting follows the bands, not the page.
    ASSERT_EQ(out.report.pages.size(), 2u);
    // The group header printed again on page 2 adds no entry of its own.
    EXPECT_EQ(entriesOf(out.report), (std::vector<Entry>{{"A", 0, 0},
                                                         {"1", 1, 0},
                                                         {"2", 1, 0},
                                                         {"3", 1, 0},
                                                         {"4", 1, 0},
                                                         {"5", 1, 0},
                                                         {"6", 1, 1},
                                                         {"B", 0, 1},
                                                         {"7", 1, 1},
                                                         {"8", 1, 1}}));
}

// Levels come from outlineLevels over the band tree alone, with no data prepared.
TEST(OutlineEntries, LevelsFollowTheBandsAroundThatHaveAnOutlineText)
{
    struct Case {
        const char* name;
        std::vector<std::string> withOutline;
        int masterLevel, detailLevel, detailHeaderLevel;
    };
    // A band's level counts the bands around it that carry an outline text: the detail goes one
    // deeper only when its master has one, and its own text never changes its level, as the
    // detail-only case shows.
    const std::vector<Case> cases{
        {"none", {}, 0, 0, 0},
        {"master only", {"MasterData1"}, 0, 1, 1},
        {"master and detail", {"MasterData1", "DetailData1"}, 0, 1, 1},
        {"detail only", {"DetailData1"}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        ErrorSink loadErrors;
        model::Report report = model::loadReportFromFile(fixturePath("master_detail.fr3"), loadErrors);
        const model::Page& page = *report.pages.front();
        // page refers into report, so the outline texts set in the loop below are seen by
        // buildPageBands and outlineLevels.
        std::map<std::string, const model::Band*> byName;
        for (auto& band : report.pages.front()->bands) {
            byName[band->name] = band.get();
            for (const auto& name : c.withOutline)
                if (band->name == name)
                    band->outlineText = "'x'";
        }
        const PageBands bands = buildPageBands(page);
        const auto levels = outlineLevels(page, bands);
        EXPECT_EQ(levels.at(byName.at("MasterData1")), c.masterLevel) << c.name;
        EXPECT_EQ(levels.at(byName.at("DetailData1")), c.detailLevel) << c.name;
        // Header2 takes the detail's level in every case.
        EXPECT_EQ(levels.at(byName.at("Header2")), c.detailHeaderLevel) << c.name;
        // Footer1 stays at level 0 whichever bands carry a text.
        EXPECT_EQ(levels.at(byName.at("Footer1")), 0) << c.name;
    }
}

// Uses the fixture's own outline texts, where only the region header and the rows have one.
TEST(OutlineEntries, GroupFootersAreInsideTheirGroup)
{
    ErrorSink loadErrors;
    model::Report report = model::loadReportFromFile(fixturePath("nested_totals_ahead.fr3"), loadErrors);
    const model::Page& page = *report.pages.front();
    std::map<std::string, const model::Band*> byName;
    for (auto& band : report.pages.front()->bands)
        byName[band->name] = band.get();
    // RegionFooter gets level 1 like the bands inside the region, not the header's 0, so a group
    // footer counts as inside its group.
    const auto levels = outlineLevels(page, buildPageBands(page));
    EXPECT_EQ(levels.at(byName.at("RegionHeader")), 0);
    EXPECT_EQ(levels.at(byName.at("CityHeader")), 1);
    EXPECT_EQ(levels.at(byName.at("CityFooter")), 1);
    EXPECT_EQ(levels.at(byName.at("RegionFooter")), 1);
    EXPECT_EQ(levels.at(byName.at("MasterData1")), 1);
}

}  // namespace
}  // namespace pt::engine::layout::testing
