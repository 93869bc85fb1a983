// OnAfterCalcHeight: the band's script sees the height it stretched to and may give it
// another one, or show and hide objects, before it prints.

#include "engine/layout/layout_helpers.h"

#include <gtest/gtest.h>

namespace pt::engine::layout::testing {
namespace {

constexpr double kTop = 10 * kMm;

// The script makes a "tall" row 40 px taller, a "double" one twice its calculated
// height, a "none" one no height at all, and hides the note of a "quiet" one.
std::shared_ptr<MemoryDataset> rows(const std::vector<std::pair<std::string, std::string>>& namesAndKinds)
{
    std::vector<std::vector<Variant>> out;
    for (const auto& [name, kind] : namesAndKinds)
        out.push_back({Variant(name), Variant(kind)});
    return table({{"name", FieldType::String}, {"kind", FieldType::String}}, std::move(out));
}

TEST(AfterCalcHeight, TheScriptSetsTheHeightAndVisibilityOfOnePrinting)
{
    Outcome out =
        prepareFixture("after_calc_height.fr3", {{"frxDsReport1", rows({{"a", "plain"},
                                                                        {"b", "tall"},
                                                                        {"c", "quiet"},
                                                                        {"d", "none"},
                                                                        {"e1\r\ne2\r\ne3", "double"},
                                                                        {"f", "plain"}})}});
    ASSERT_TRUE(out.errors.empty()) << out.errors.lines().front();
    ASSERT_EQ(out.report.pages.size(), 1u);
    const PreparedPage& page = out.report.pages[0];

    auto names = itemsNamed(page, "Name");
    ASSERT_EQ(names.size(), 5u) << "a row given no height prints nothing";
    EXPECT_EQ(textOf(*names[3]), "e1\ne2\ne3");
    // Three lines stretch the band past its 20 px: the script doubles that height.
    const double stretched = names[3]->box.h;
    ASSERT_GT(stretched, 20);
    const double expectedTops[] = {kTop, kTop + 20, kTop + 80, kTop + 100, kTop + 100 + 2 * stretched};
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_NEAR(names[i]->box.y, expectedTops[i], 1e-6) << textOf(*names[i]);
    // The height given is for that printing only: the next row is 20 px again.
    auto end = itemsNamed(page, "End");
    ASSERT_EQ(end.size(), 1u);
    EXPECT_NEAR(end[0]->box.y, expectedTops[4] + 20, 1e-6);

    EXPECT_EQ(textsNamed(out.report, "Note"), (std::vector<std::string>{"plain", "tall", "double", "plain"}));
}

TEST(AfterCalcHeight, AHeightGivenByTheScriptMovesWithTheRowToTheNextPage)
{
    // 60 px rows: 17 fill the 1047 px of an A4 page, the 18th opens the next one.
    std::vector<std::pair<std::string, std::string>> tall;
    for (int i = 1; i <= 19; ++i)
        tall.push_back({"r" + std::to_string(i), "tall"});
    Outcome out = prepareFixture("after_calc_height.fr3", {{"frxDsReport1", rows(tall)}});
    ASSERT_TRUE(out.errors.empty()) << out.errors.lines().front();
    ASSERT_EQ(out.report.pages.size(), 2u);
    EXPECT_EQ(itemsNamed(out.report.pages[0], "Name").size(), 17u);
    auto moved = itemsNamed(out.report.pages[1], "Name");
    ASSERT_EQ(moved.size(), 2u);
    EXPECT_NEAR(moved[0]->box.y, kTop, 1e-6);
    EXPECT_NEAR(moved[1]->box.y, kTop + 60, 1e-6);
    EXPECT_NEAR(itemsNamed(out.report.pages[1], "End")[0]->box.y, kTop + 120, 1e-6);
}

}  // namespace
}  // namespace pt::engine::layout::testing
