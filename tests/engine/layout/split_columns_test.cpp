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
    // Taller than the page: cut at the page's bottom, nothing drawn below it.
    const double bottom = (100 - 10) * kMm;
    ASSERT_EQ(itemsNamed(second, "Part3").size(), 1u);
    EXPECT_NEAR(itemsNamed(second, "Part3")[0]->box.y, kTop + 290, 1e-6);
    EXPECT_NEAR(itemsNamed(second, "Part3")[0]->box.bottom(), bottom, 1e-6);
    EXPECT_TRUE(itemsNamed(second, "Part4").empty());
    for (const auto& page : out.report.pages)
        for (const auto& item : page.items)
            EXPECT_LE(item.box.bottom(), bottom + 1e-6) << item.name;
}

TEST(AllowSplit, TallMemoBreaksBetweenItsLinesAcrossPages)
{
    std::string text;
    constexpr int kLines = 60;
    for (int i = 1; i <= kLines; ++i)
        text += (i > 1 ? "\n" : "") + std::string("Line ") + std::to_string(i);
    Outcome out = prepareFixture("split_memo.fr3",
                                 {{"frxDsReport1", table({{"text", FieldType::String}}, {{Variant(text)}})}});
    ASSERT_TRUE(out.errors.empty()) << out.errors.lines().front();
    // 60 lines of about 17 px need about 1000 px: the memo runs over four pages.
    ASSERT_GE(out.report.pages.size(), 4u);
    const double footerTop = 90 * kMm - 20;

    std::vector<std::string> printed;
    double lastBottom = 0;
    for (std::size_t p = 0; p < out.report.pages.size(); ++p) {
        const PreparedPage& page = out.report.pages[p];
        auto footers = itemsNamed(page, "FooterText");
        ASSERT_EQ(footers.size(), 1u) << "page " << p + 1;
        EXPECT_NEAR(footers[0]->box.y, footerTop, 1e-6);
        EXPECT_EQ(textOf(*footers[0]), "page " + std::to_string(p + 1));
        auto pieces = itemsNamed(page, "Long");
        if (pieces.empty() && printed.size() == kLines)
            break;  // the summary alone on a last page
        ASSERT_EQ(pieces.size(), 1u) << "page " << p + 1;
        const PreparedItem& piece = *pieces[0];
        // Every piece stays above the footer, a page after the first starts at the top,
        // and each of its lines lies whole inside its box.
        EXPECT_LE(piece.box.bottom(), footerTop + 1e-6) << "page " << p + 1;
        if (p > 0) {
            EXPECT_NEAR(piece.box.y, kTop, 1e-6) << "page " << p + 1;
        }
        const auto& content = piece.as<TextContent>();
        ASSERT_FALSE(content.lines.empty()) << "page " << p + 1;
        for (const auto& line : content.lines) {
            EXPECT_GT(line.baseline, piece.box.y + content.gapY) << line.text;
            EXPECT_LT(line.baseline, piece.box.bottom()) << line.text;
            for (const auto& run : line.runs)
                for (const auto& g : run.glyphs)
                    EXPECT_NEAR(g.y, line.baseline, 10) << line.text;
            printed.push_back(line.text);
        }
        lastBottom = piece.box.bottom();
    }
    std::vector<std::string> expected;
    for (int i = 1; i <= kLines; ++i)
        expected.push_back("Line " + std::to_string(i));
    EXPECT_EQ(printed, expected);
    // The caption prints once, on the first page; the summary follows the last piece.
    EXPECT_EQ(textsNamed(out.report, "Caption").size(), 1u);
    auto after = itemsNamed(out.report.pages.back(), "After");
    ASSERT_EQ(after.size(), 1u);
    if (itemsNamed(out.report.pages.back(), "Long").empty()) {
        EXPECT_NEAR(after[0]->box.y, kTop, 1e-6);
    } else {
        EXPECT_NEAR(after[0]->box.y, lastBottom, 1e-6);
    }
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
