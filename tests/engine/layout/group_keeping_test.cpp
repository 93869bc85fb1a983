// Group boundaries at a page's foot: headers kept with their first row (KeepHeader,
// KeepWithData), footers kept with their last row (KeepFooter), groups kept together.

#include "engine/layout/layout_helpers.h"

#include <gtest/gtest.h>

#include <functional>

namespace pt::engine::layout::testing {
namespace {

constexpr double kTop = 10 * kMm;

// Groups of rows named after their group: {"A", 3} gives A1, A2, A3.
std::shared_ptr<MemoryDataset> groups(const std::vector<std::pair<std::string, int>>& sizes)
{
    std::vector<std::vector<Variant>> rows;
    for (const auto& [cat, count] : sizes)
        for (int i = 1; i <= count; ++i)
            rows.push_back({Variant(cat), Variant(cat + std::to_string(i))});
    return table({{"cat", FieldType::String}, {"name", FieldType::String}}, std::move(rows));
}

std::vector<std::string> pageTexts(const PreparedPage& page)
{
    std::vector<std::string> out;
    for (const auto& item : page.items)
        out.push_back(textOf(item));
    return out;
}

struct Case {
    const char* name;
    std::vector<std::pair<std::string, int>> sizes;
    std::function<void(model::Report&)> keep;
    std::vector<std::string> firstPageEnd;     // its last items
    std::vector<std::string> secondPageStart;  // its first items, from the page's top
};

TEST(GroupKeeping, GroupBoundariesAtThePageFoot)
{
    // The page holds 302 px: fifteen 20 px bands. Each group is a 20 px header, 20 px
    // rows and a 20 px footer.
    auto master = [](model::Report& r) -> model::Band& { return *r.findBand("MasterData1"); };
    auto group = [](model::Report& r) -> model::Band& { return *r.findBand("GroupHeader1"); };
    // A takes 14 bands: B's header is the 15th, alone at the foot without its row.
    const std::vector<std::pair<std::string, int>> headerAtFoot = {{"A", 12}, {"B", 3}};
    // A's header and 14 rows fill the page: its footer opens the next one.
    const std::vector<std::pair<std::string, int>> footerAtTop = {{"A", 14}, {"B", 1}};
    // B's header and two rows fit below A; its third row and footer do not.
    const std::vector<std::pair<std::string, int>> groupAcross = {{"A", 10}, {"B", 3}};
    const std::vector<Case> cases = {
        {"a group header may stand alone at the foot",
         headerAtFoot,
         [](model::Report&) {},
         {"End A", "Group B"},
         {"B1", "B2"}},
        {"KeepHeader: the band's group header moves on with its first row",
         headerAtFoot,
         [&](model::Report& r) { master(r).keepHeader = true; },
         {"A12", "End A"},
         {"Group B", "B1"}},
        {"KeepWithData: the group header moves on with its first row",
         headerAtFoot,
         [&](model::Report& r) { group(r).keepWithData = true; },
         {"A12", "End A"},
         {"Group B", "B1"}},
        {"a header moving on is not printed there again",
         headerAtFoot,
         [&](model::Report& r) {
             group(r).keepWithData = true;
             group(r).reprintOnNewPage = true;
         },
         {"A12", "End A"},
         {"Group B", "B1", "B2"}},
        {"a group footer may stand alone at the top",
         footerAtTop,
         [](model::Report&) {},
         {"A13", "A14"},
         {"End A", "Group B"}},
        {"KeepFooter: the group footer takes the group's last row along",
         footerAtTop,
         [&](model::Report& r) { master(r).keepFooter = true; },
         {"A12", "A13"},
         {"A14", "End A", "Group B"}},
        {"a group may run across the page's foot",
         groupAcross,
         [](model::Report&) {},
         {"B1", "B2"},
         {"B3", "End B"}},
        {"KeepTogether: the group moves on whole",
         groupAcross,
         [&](model::Report& r) { group(r).keepTogether = true; },
         {"A10", "End A"},
         {"Group B", "B1", "B2", "B3", "End B"}},
        {"a header kept with its row ends inside the group kept together",
         groupAcross,
         [&](model::Report& r) {
             group(r).keepTogether = true;
             master(r).keepHeader = true;
         },
         {"A10", "End A"},
         {"Group B", "B1", "B2", "B3", "End B"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ErrorSink loadErrors;
        model::Report report = model::loadReportFromFile(fixturePath("group_keep.fr3"), loadErrors);
        ASSERT_TRUE(loadErrors.empty());
        c.keep(report);
        Outcome out = prepareReportFrom(report, {{"frxDsReport1", groups(c.sizes)}});
        ASSERT_TRUE(out.errors.empty()) << out.errors.lines().front();
        ASSERT_EQ(out.report.pages.size(), 2u);
        const std::vector<std::string> first = pageTexts(out.report.pages[0]);
        const std::vector<std::string> second = pageTexts(out.report.pages[1]);
        ASSERT_GE(first.size(), c.firstPageEnd.size());
        ASSERT_GE(second.size(), c.secondPageStart.size());
        EXPECT_EQ(std::vector<std::string>(first.end() - std::ptrdiff_t(c.firstPageEnd.size()), first.end()),
                  c.firstPageEnd);
        EXPECT_EQ(std::vector<std::string>(second.begin(),
                                           second.begin() + std::ptrdiff_t(c.secondPageStart.size())),
                  c.secondPageStart);
        EXPECT_NEAR(out.report.pages[1].items.front().box.y, kTop, 1e-6);
        // Nothing is lost or printed twice on the way.
        std::size_t rows = 0;
        for (const auto& [cat, count] : c.sizes)
            rows += std::size_t(count) + 2;
        EXPECT_EQ(first.size() + second.size(), rows);
    }
}

}  // namespace
}  // namespace pt::engine::layout::testing
