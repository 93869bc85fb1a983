// Bands split across pages and data bands printed in columns.

#include "layout_helpers.h"

#include <gtest/gtest.h>

namespace pt::engine::layout::testing {
namespace {

constexpr double kTop = 10 * kMm;
constexpr double kLeft = 10 * kMm;

TEST(AllowSplit, TallBandContinuesOnTheNextPage)
{
    Outcome out = prepareFixture("split.fr3", {});
    ASSERT_TRUE(out.errors.empty()) << out.errors.lines().front();
    ASSERT_EQ(out.report.pages.size(), 2u);
    const double bandTop = kTop + 100;
    const double room = 90 * kMm - bandTop;  // what the first page has left for the band
    const auto& first = out.report.pages[0];
    const auto& second = out.report.pages[1];
    // What fits below the title stays on page 1 ...
    ASSERT_EQ(itemsNamed(first, "Part1").size(), 1u);
    ASSERT_EQ(itemsNamed(first, "Part2").size(), 1u);
    EXPECT_NEAR(itemsNamed(first, "Part2")[0]->box.y, bandTop + 150, 1e-6);
    EXPECT_TRUE(itemsNamed(first, "Part3").empty());
    // ... the rest continues at the top of page 2, keeping its distances.
    ASSERT_EQ(itemsNamed(second, "Part3").size(), 1u);
    EXPECT_NEAR(itemsNamed(second, "Part3")[0]->box.y, kTop + 290 - room, 1e-6);
    EXPECT_NEAR(itemsNamed(second, "Part4")[0]->box.y, kTop + 350 - room, 1e-6);
    EXPECT_NEAR(itemsNamed(second, "After")[0]->box.y, kTop + 400 - room, 1e-6);
}

TEST(AllowSplit, WithoutItTheBandMovesWhole)
{
    ErrorSink loadErrors;
    model::Report report = model::loadReportFromFile(fixturePath("split.fr3"), loadErrors);
    report.findBand("MasterData1")->allowSplit = false;
    Outcome out = prepareReportFrom(report, {});
    ASSERT_TRUE(out.errors.empty()) << out.errors.lines().front();
    ASSERT_GE(out.report.pages.size(), 2u);
    EXPECT_EQ(out.report.pages[0].items.size(), 1u);  // the title alone
    const auto& second = out.report.pages[1];
    ASSERT_EQ(itemsNamed(second, "Part1").size(), 1u);
    EXPECT_NEAR(itemsNamed(second, "Part1")[0]->box.y, kTop, 1e-6);
    EXPECT_NEAR(itemsNamed(second, "Part4")[0]->box.y, kTop + 350, 1e-6);
}

TEST(BandColumns, RowsRunAcrossThenDown)
{
    Outcome out = prepareFixture("band_columns.fr3", {});
    ASSERT_TRUE(out.errors.empty()) << out.errors.lines().front();
    ASSERT_EQ(out.report.pages.size(), 1u);
    auto labels = itemsNamed(out.report.pages[0], "Label");
    ASSERT_EQ(labels.size(), 7u);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(textOf(*labels[i]), "L" + std::to_string(i + 1));
        EXPECT_NEAR(labels[i]->box.x, kLeft + 110.0 * double(i % 3), 1e-6);
        EXPECT_NEAR(labels[i]->box.y, kTop + 20.0 * double(i / 3), 1e-6);
    }
    // The footer goes below the last, incomplete row.
    EXPECT_NEAR(itemsNamed(out.report.pages[0], "End")[0]->box.y, kTop + 60, 1e-6);
}

}  // namespace
}  // namespace pt::engine::layout::testing
