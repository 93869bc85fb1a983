// Groups, aggregates and stretching bands.

#include "layout_helpers.h"

#include <gtest/gtest.h>

namespace pt::engine::layout::testing {
namespace {

constexpr double kTop = 10 * kMm;

TEST(Groups, SubtotalsPerGroupAndGrandTotal)
{
    auto data =
        table({{"cat", FieldType::String}, {"amount", FieldType::Integer}}, {{Variant("A"), Variant(10)},
                                                                             {Variant("A"), Variant(5)},
                                                                             {Variant("B"), Variant(7)},
                                                                             {Variant("C"), Variant(1)},
                                                                             {Variant("C"), Variant(2)},
                                                                             {Variant("C"), Variant(3)}});
    Outcome out = prepareFixture("groups.fr3", {{"frxDsReport1", data}});
    ASSERT_TRUE(out.errors.empty()) << out.errors.lines().front();
    ASSERT_EQ(out.report.pages.size(), 1u);

    EXPECT_EQ(textsNamed(out.report, "GroupTitle"),
              (std::vector<std::string>{"Category A", "Category B", "Category C"}));
    // Footers show the last row of their group and the sums over it.
    EXPECT_EQ(textsNamed(out.report, "Subtotal"),
              (std::vector<std::string>{"Subtotal A: 15 in 2", "Subtotal B: 7 in 1", "Subtotal C: 6 in 3"}));
    EXPECT_EQ(textsNamed(out.report, "FooterTotal"), (std::vector<std::string>{"Max 10"}));
    EXPECT_EQ(textsNamed(out.report, "GrandTotal"), (std::vector<std::string>{"Total 28"}));

    // Every band is 20 px high and they follow each other without gaps, in this order.
    const std::vector<std::string> expected{"Amount",
                                            "Category A",
                                            "10",
                                            "5",
                                            "Subtotal A: 15 in 2",
                                            "Category B",
                                            "7",
                                            "Subtotal B: 7 in 1",
                                            "Category C",
                                            "1",
                                            "2",
                                            "3",
                                            "Subtotal C: 6 in 3",
                                            "Max 10",
                                            "Total 28"};
    const auto& items = out.report.pages[0].items;
    ASSERT_EQ(items.size(), expected.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(textOf(items[i]), expected[i]);
        EXPECT_NEAR(items[i].box.y, kTop + 20.0 * double(i), 1e-6) << expected[i];
    }
}

TEST(Stretching, StretchedBandPushesObjectsAndNextBandDown)
{
    auto data = table({{"text", FieldType::String}},
                      {{Variant("alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu")},
                       {Variant("short")}});
    Outcome out = prepareFixture("stretch.fr3", {{"frxDsReport1", data}});
    ASSERT_TRUE(out.errors.empty()) << out.errors.lines().front();
    ASSERT_EQ(out.report.pages.size(), 1u);
    const auto& page = out.report.pages[0];
    auto body = itemsNamed(page, "Body");
    auto below = itemsNamed(page, "Below");
    auto beside = itemsNamed(page, "Beside");
    auto side = itemsNamed(page, "Side");
    ASSERT_EQ(body.size(), 2u);
    ASSERT_EQ(below.size(), 2u);

    // Row 1: the long text wraps onto several lines and grows its memo past the band.
    const double top1 = kTop;
    EXPECT_NEAR(body[0]->box.y, top1, 1e-6);
    EXPECT_GT(body[0]->box.h, 40);
    ASSERT_FALSE(body[0]->as<TextContent>().lines.empty());
    EXPECT_GT(body[0]->as<TextContent>().lines.size(), 2u);
    // The memo below moves down by the growth; the one beside it does not overlap it.
    EXPECT_NEAR(below[0]->box.y, body[0]->box.bottom(), 1e-6);
    EXPECT_NEAR(beside[0]->box.y, top1 + 20, 1e-6);
    const double height1 = below[0]->box.bottom() - top1;
    // smMaxHeight reaches the bottom of the stretched band.
    EXPECT_NEAR(side[0]->box.h, height1, 1e-6);

    // Row 2 starts where row 1 ended; its one-line text shrinks the memo, and the
    // unshifted memo beside keeps the band at least 40 px high.
    const double top2 = top1 + height1;
    EXPECT_NEAR(body[1]->box.y, top2, 1e-6);
    EXPECT_LT(body[1]->box.h, 30);
    EXPECT_NEAR(below[1]->box.y, body[1]->box.bottom(), 1e-6);
    const double height2 = std::max(below[1]->box.bottom(), beside[1]->box.bottom()) - top2;
    EXPECT_NEAR(height2, std::max(40.0, body[1]->box.h + 20), 1e-6);
    // The summary follows the stretched rows.
    auto after = itemsNamed(page, "After");
    ASSERT_EQ(after.size(), 1u);
    EXPECT_NEAR(after[0]->box.y, top2 + height2, 1e-6);
}

}  // namespace
}  // namespace pt::engine::layout::testing

namespace pt::engine::layout::testing {
namespace {

TEST(Groups, OuterGroupChangeClosesTheInnerOnes)
{
    // The city repeats across regions: only the region changes between rows 2 and 3.
    auto data = table({{"region", FieldType::String}, {"city", FieldType::String}, {"n", FieldType::Integer}},
                      {{Variant("North"), Variant("Oslo"), Variant(1)},
                       {Variant("North"), Variant("Oslo"), Variant(2)},
                       {Variant("South"), Variant("Oslo"), Variant(4)},
                       {Variant("South"), Variant("Rome"), Variant(8)}});
    Outcome out = prepareFixture("nested_groups.fr3", {{"frxDsReport1", data}});
    ASSERT_TRUE(out.errors.empty()) << out.errors.lines().front();
    std::vector<std::string> texts;
    for (const auto& item : out.report.pages.at(0).items)
        texts.push_back(textOf(item));
    EXPECT_EQ(texts, (std::vector<std::string>{"North", "Oslo", "1", "2", "Oslo 3", "North 3", "South",
                                               "Oslo", "4", "Oslo 4", "Rome", "8", "Rome 8", "South 12"}));
}

}  // namespace
}  // namespace pt::engine::layout::testing
