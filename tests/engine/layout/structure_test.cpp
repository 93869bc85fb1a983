// Master/detail nesting, page-level bands, KeepTogether, StartNewPage and subreports.

#include "layout_helpers.h"

#include <gtest/gtest.h>

namespace pt::engine::layout::testing {
namespace {

// Items are placed in page coordinates that include the 10 mm margins, so every expected position
// below is written as an offset from this corner.
constexpr double kTop = 10 * kMm;
constexpr double kLeft = 10 * kMm;

// Collects the text of every item in the order the page holds them, so one comparison checks both
// what printed and the order it printed in.
std::vector<std::string> pageTexts(const PreparedPage& page)
{
    std::vector<std::string> out;
    for (const auto& item : page.items)
        out.push_back(textOf(item));
    return out;
}

// Three master rows with ids 1, 2 and 3; as the expected texts show, detail rows attach to the
// master with the same id.
std::shared_ptr<MemoryDataset> masters()
{
    return table({{"id", FieldType::Integer}}, {{Variant(1)}, {Variant(2)}, {Variant(3)}});
}

TEST(MasterDetail, DetailRowsFollowTheirMasterWithHeaderAndFooter)
{
    // Master 1 gets two details, master 2 none and master 3 one, so one master prints with no
    // detail band of its own.
    auto details =
        table({{"id", FieldType::Integer}, {"x", FieldType::String}},
              {{Variant(1), Variant("a")}, {Variant(1), Variant("b")}, {Variant(3), Variant("c")}});
    Outcome out =
        prepareFixture("master_detail.fr3", {{"frxDsReport1", masters()}, {"frxDsReport2", details}});
    ASSERT_TRUE(out.errors.empty()) << out.errors.lines().front();
    ASSERT_EQ(out.report.pages.size(), 1u);
    // The detail header and footer print only around masters that have details. "D a 1" and "D b
    // 2" carry a line number that restarts for each master, "n=2" counts that master's details,
    // and "masters 3" counts all masters.
    const std::vector<std::string> expected{"M 1", "H", "D a 1", "D b 2", "n=2",      "M 2",
                                            "M 3", "H", "D c 1", "n=1",   "masters 3"};
    EXPECT_EQ(pageTexts(out.report.pages[0]), expected);
    const auto& items = out.report.pages[0].items;
    // Each item lies exactly 20 px below the one before, so every band here is 20 px tall and none
    // leaves a gap.
    for (std::size_t i = 0; i < items.size(); ++i)
        EXPECT_NEAR(items[i].box.y, kTop + 20.0 * double(i), 1e-6) << expected[i];
}

TEST(MasterDetail, EmptyDetailHidesMastersUnlessPrintIfDetailEmpty)
{
    struct Case {
        bool printIfDetailEmpty;
        std::vector<std::string> texts;
    };
    // With no detail rows at all, the default hides every master and even the master footer; with
    // the flag set, the masters and their footer print, still without detail header or footer.
    const std::vector<Case> cases{
        {false, {}},
        {true, {"M 1", "M 2", "M 3", "masters 3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.printIfDetailEmpty);
        ErrorSink loadErrors;
        // The fixture is reloaded for each case, so a flag changed on the model in one case never
        // reaches the next.
        model::Report report = model::loadReportFromFile(fixturePath("master_detail.fr3"), loadErrors);
        report.findBand("MasterData1")->printIfDetailEmpty = c.printIfDetailEmpty;
        // An empty detail table with the same columns, so the detail band has no rows for any
        // master.
        auto none = table({{"id", FieldType::Integer}, {"x", FieldType::String}}, {});
        Outcome out = prepareReportFrom(report, {{"frxDsReport1", masters()}, {"frxDsReport2", none}});
        ASSERT_TRUE(out.errors.empty()) << out.errors.lines().front();
        ASSERT_EQ(out.report.pages.size(), 1u);
        EXPECT_EQ(pageTexts(out.report.pages[0]), c.texts);
    }
}

TEST(PageBands, OverlayFreeObjectsReprintedHeaderFootersAndSummaryAtBottom)
{
    std::vector<std::vector<Variant>> rows;
    // Ten rows 1 to 10; page 1 holds rows 1 to 8 (sum 36), and the grand total is 55.
    for (int v = 1; v <= 10; ++v)
        rows.push_back({Variant(v)});
    Outcome out =
        prepareFixture("page_bands.fr3", {{"frxDsReport1", table({{"v", FieldType::Integer}}, rows)}});
    ASSERT_TRUE(out.errors.empty()) << out.errors.lines().front();
    ASSERT_EQ(out.report.pages.size(), 2u);
    // The page footer's top edge; the test expects the page sum to sit here and the summary 20 px
    // above it.
    const double limit = 90 * kMm - 20;  // above the page footer
    // Page 1: beneath everything the overlay and the free object, then the page header,
    // the column titles and eight 30 px rows; the footer sums the page.
    EXPECT_EQ(pageTexts(out.report.pages[0]),
              (std::vector<std::string>{"overlay 1", "stamp", "header", "Value", "1", "2", "3", "4", "5", "6",
                                        "7", "8", "Page sum 36"}));
    // Page 2: the column titles again, the last rows, the summary at the bottom and no
    // page footer on the last page.
    EXPECT_EQ(pageTexts(out.report.pages[1]),
              (std::vector<std::string>{"overlay 2", "stamp", "header", "Value", "9", "10", "Total 55"}));

    const auto& first = out.report.pages[0];
    // The free object keeps its own 5 px offset from the page's content corner, on any band.
    EXPECT_NEAR(itemsNamed(first, "Stamp")[0]->box.x, kLeft + 5, 1e-6);
    EXPECT_NEAR(itemsNamed(first, "Stamp")[0]->box.y, kTop + 5, 1e-6);
    EXPECT_NEAR(itemsNamed(first, "OverlayText")[0]->box.y, kTop + 100, 1e-6);
    EXPECT_NEAR(itemsNamed(first, "PageSum")[0]->box.y, limit, 1e-6);
    const auto& second = out.report.pages[1];
    // On page 2 the 20 px page header comes first, then the reprinted column titles at 20 px, and
    // the rows from 40 px on.
    EXPECT_NEAR(itemsNamed(second, "ColumnTitle")[0]->box.y, kTop + 20, 1e-6);
    EXPECT_NEAR(itemsNamed(second, "Value")[0]->box.y, kTop + 40, 1e-6);
    // The summary is pushed to just above where the footer would be, even on the last page, where
    // the footer does not print.
    EXPECT_NEAR(itemsNamed(second, "Total")[0]->box.y, limit - 20, 1e-6);
}

TEST(PageBands, PageFooterAggregatesStartAgainOnEveryPage)
{
    ErrorSink loadErrors;
    model::Report report = model::loadReportFromFile(fixturePath("page_bands.fr3"), loadErrors);
    // With the footer forced onto the last page as well, its sum restarts per page: page 2 adds
    // only 9 and 10, giving 19, while the summary still totals all ten rows once.
    report.findBand("PageFooter1")->printOnLastPage = true;
    std::vector<std::vector<Variant>> rows;
    for (int v = 1; v <= 10; ++v)
        rows.push_back({Variant(v)});
    Outcome out = prepareReportFrom(report, {{"frxDsReport1", table({{"v", FieldType::Integer}}, rows)}});
    ASSERT_TRUE(out.errors.empty()) << out.errors.lines().front();
    EXPECT_EQ(textsNamed(out.report, "PageSum"), (std::vector<std::string>{"Page sum 36", "Page sum 19"}));
    EXPECT_EQ(textsNamed(out.report, "Total"), (std::vector<std::string>{"Total 55"}));
}

TEST(ChildBands, ARingOfChildBandsIsAnErrorNotAHang)
{
    ErrorSink loadErrors;
    model::Report report = model::loadReportFromFile(fixturePath("child.fr3"), loadErrors);
    // Pointing the child band back at its master makes a cycle of child links.
    report.findBand("Child1")->child = "MasterData1";
    Outcome out = prepareReportFrom(report, {});
    // The cycle must produce exactly one error mentioning nesting and stop before the document is
    // finished, so the end-of-document call never happens.
    ASSERT_EQ(out.errors.lines().size(), 1u);
    EXPECT_NE(out.errors.lines()[0].find("nest"), std::string::npos) << out.errors.lines()[0];
    EXPECT_EQ(out.endDocCalls, 0);
}

TEST(ChildBands, ScriptsShowBandsThemselves)
{
    ErrorSink loadErrors;
    model::Report report = model::loadReportFromFile(fixturePath("child.fr3"), loadErrors);
    report.scriptText =
        "procedure ShowNote(Sender: TfrxComponent);\r\nbegin\r\n  Engine.ShowBand(Child1);\r\nend;\r\n"
        "begin\r\nend.";
    model::Band& master = *report.findBand("MasterData1");
    // The master's child link is cleared, so the note band prints only because the script's
    // ShowBand call asks for it after each master row.
    master.child.clear();
    master.events["OnAfterPrint"] = "ShowNote";
    Outcome out = prepareReportFrom(report, {});
    ASSERT_TRUE(out.errors.empty()) << out.errors.lines().front();
    EXPECT_EQ(pageTexts(out.report.pages.at(0)),
              (std::vector<std::string>{"Row 1", "note 1", "Row 2", "note 2", "shown"}));
}

TEST(DataBands, FooterAfterEachFollowsEveryRow)
{
    ErrorSink loadErrors;
    model::Report report = model::loadReportFromFile(fixturePath("master_detail.fr3"), loadErrors);
    // With footerAfterEach the master footer follows every master row, and its count shows 1 each
    // time, so the aggregate starts again after each footer.
    report.findBand("MasterData1")->footerAfterEach = true;
    auto none = table({{"id", FieldType::Integer}, {"x", FieldType::String}}, {});
    // Needed because the detail is empty; without it the masters would be hidden, as the previous
    // test shows.
    report.findBand("MasterData1")->printIfDetailEmpty = true;
    Outcome out = prepareReportFrom(report, {{"frxDsReport1", masters()}, {"frxDsReport2", none}});
    ASSERT_TRUE(out.errors.empty()) << out.errors.lines().front();
    EXPECT_EQ(pageTexts(out.report.pages[0]),
              (std::vector<std::string>{"M 1", "masters 1", "M 2", "masters 1", "M 3", "masters 1"}));
}

// Six rows, three of category A followed by three of category B, for the group tests.
std::shared_ptr<MemoryDataset> twoGroups()
{
    std::vector<std::vector<Variant>> rows;
    for (const char* cat : {"A", "B"})
        for (int i = 0; i < 3; ++i)
            rows.push_back({Variant(cat)});
    return table({{"cat", FieldType::String}}, rows);
}

TEST(Groups, KeepTogetherMovesAGroupThatWouldBreak)
{
    struct Case {
        bool keepTogether;
        std::vector<std::string> firstPage, secondPage;
    };
    // With keepTogether, group B would break across the page, so the whole group moves to page 2;
    // without it, B's header and first row stay on page 1.
    const std::vector<Case> cases{
        {true, {"Category A", "A1", "A2", "A3", "end A"}, {"Category B", "B1", "B2", "B3", "end B"}},
        {false, {"Category A", "A1", "A2", "A3", "end A", "Category B", "B1"}, {"B2", "B3", "end B"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keepTogether);
        ErrorSink loadErrors;
        model::Report report = model::loadReportFromFile(fixturePath("keep_together.fr3"), loadErrors);
        report.findBand("GroupHeader1")->keepTogether = c.keepTogether;
        Outcome out = prepareReportFrom(report, {{"frxDsReport1", twoGroups()}});
        ASSERT_TRUE(out.errors.empty()) << out.errors.lines().front();
        ASSERT_EQ(out.report.pages.size(), 2u);
        EXPECT_EQ(pageTexts(out.report.pages[0]), c.firstPage);
        EXPECT_EQ(pageTexts(out.report.pages[1]), c.secondPage);
        // Whatever moved starts at the top of the second page, bands still adjacent.
        const auto& moved = out.report.pages[1].items;
        EXPECT_NEAR(moved.front().box.y, kTop, 1e-6);
        for (std::size_t i = 1; i < moved.size(); ++i)
            EXPECT_NEAR(moved[i].box.y - moved[i - 1].box.y, textOf(moved[i - 1]).size() == 2 ? 50 : 20,
                        1e-6);
    }
}

TEST(Groups, StartNewPageOpensEachGroupOnItsOwnPage)
{
    ErrorSink loadErrors;
    model::Report report = model::loadReportFromFile(fixturePath("keep_together.fr3"), loadErrors);
    report.findBand("GroupHeader1")->keepTogether = false;
    report.findBand("GroupHeader1")->startNewPage = true;
    // At 20 px all six rows would fit on one page, so only startNewPage can cause the second page.
    report.findBand("MasterData1")->height = 20;
    Outcome out = prepareReportFrom(report, {{"frxDsReport1", twoGroups()}});
    ASSERT_TRUE(out.errors.empty()) << out.errors.lines().front();
    ASSERT_EQ(out.report.pages.size(), 2u);
    EXPECT_EQ(pageTexts(out.report.pages[0]),
              (std::vector<std::string>{"Category A", "A1", "A2", "A3", "end A"}));
    EXPECT_EQ(pageTexts(out.report.pages[1]),
              (std::vector<std::string>{"Category B", "B1", "B2", "B3", "end B"}));
}

TEST(Groups, ResetPageNumbersCountsEachGroupsPages)
{
    ErrorSink loadErrors;
    model::Report report = model::loadReportFromFile(fixturePath("keep_together.fr3"), loadErrors);
    // TotalPages# needs the first pass to know how many pages there are, hence the double pass.
    report.engineOptions.doublePass = true;
    model::Band& header = *report.findBand("GroupHeader1");
    header.keepTogether = false;
    header.startNewPage = true;
    // Page numbers and the page total count within each group. With 120 px rows, two rows of a
    // group fit on its first page and the third goes to the next: "A 1/2", "A 1/2", "A 2/2".
    header.resetPageNumbers = true;
    report.findBand("MasterData1")->height = 120;  // three rows of a group take two pages
    report.findView("Row")->memo()->text = "[frxDsReport1.\"cat\"] [Page#]/[TotalPages#]";
    Outcome out = prepareReportFrom(report, {{"frxDsReport1", twoGroups()}});
    ASSERT_TRUE(out.errors.empty()) << out.errors.lines().front();
    ASSERT_EQ(out.report.pages.size(), 4u);
    EXPECT_EQ(textsNamed(out.report, "Row"),
              (std::vector<std::string>{"A 1/2", "A 1/2", "A 2/2", "B 1/2", "B 1/2", "B 2/2"}));
}

TEST(Subreports, PrintInlineAtTheirObject)
{
    Outcome out = prepareFixture("subreport.fr3", {});
    ASSERT_TRUE(out.errors.empty()) << out.errors.lines().front();
    // The subreport's page prints inside the first page, never on its own.
    ASSERT_EQ(out.report.pages.size(), 1u);
    const auto& page = out.report.pages[0];
    EXPECT_EQ(pageTexts(page), (std::vector<std::string>{"owner", "sub 1", "sub 2", "end"}));
    auto inner = itemsNamed(page, "Inner");
    ASSERT_EQ(inner.size(), 2u);
    // The inner item's x adds the subreport object's 100 px and the inner view's own 5 px to the
    // page's left margin.
    EXPECT_NEAR(inner[0]->box.x, kLeft + 100 + 5, 1e-6);
    EXPECT_NEAR(inner[0]->box.y, kTop + 10, 1e-6);
    // The subreport's two rows are 20 px apart, starting 10 px into the band.
    EXPECT_NEAR(inner[1]->box.y, kTop + 30, 1e-6);
    // The band below starts under the lower of the band and the subreport's rows.
    EXPECT_NEAR(itemsNamed(page, "End")[0]->box.y, kTop + 50, 1e-6);
}

}  // namespace
}  // namespace pt::engine::layout::testing

namespace pt::engine::layout::testing {
namespace {

// Two rows, so a page bound to this table prints twice.
std::shared_ptr<MemoryDataset> people()
{
    return table({{"who", FieldType::String}}, {{Variant("ann")}, {Variant("bob")}});
}

TEST(ReportPages, EachPageStartsAfreshUnlessPrintedOnThePreviousOne)
{
    for (bool onPrevious : {false, true}) {
        SCOPED_TRACE(onPrevious);
        ErrorSink loadErrors;
        model::Report report = model::loadReportFromFile(fixturePath("two_pages.fr3"), loadErrors);
        // With printOnPreviousPage, the second report page continues 40 px down on the first sheet
        // instead of opening a new one, so its page number reads 1 rather than 2.
        report.findPage("Page2")->printOnPreviousPage = onPrevious;
        Outcome out = prepareReportFrom(report, {{"frxDsReport1", people()}});
        ASSERT_TRUE(out.errors.empty()) << out.errors.lines().front();
        ASSERT_EQ(out.report.pages.size(), onPrevious ? 1u : 2u);
        const auto& last = out.report.pages.back();
        auto second = itemsNamed(last, "Second");
        ASSERT_EQ(second.size(), 1u);
        EXPECT_EQ(textOf(*second[0]), onPrevious ? "b 1" : "b 2");
        EXPECT_NEAR(second[0]->box.y, kTop + (onPrevious ? 40 : 0), 1e-6);
    }
}

TEST(ReportPages, PageWithADataSetPrintsOncePerRow)
{
    ErrorSink loadErrors;
    model::Report report = model::loadReportFromFile(fixturePath("two_pages.fr3"), loadErrors);
    report.findPage("Page1")->dataSetName = "frxDsReport1";
    Outcome out = prepareReportFrom(report, {{"frxDsReport1", people()}});
    ASSERT_TRUE(out.errors.empty()) << out.errors.lines().front();
    // Page1 prints once for ann and once for bob, and Page2 prints once after them, giving three
    // pages; Page2's memo therefore shows page 3.
    ASSERT_EQ(out.report.pages.size(), 3u);
    EXPECT_EQ(textsNamed(out.report, "First"),
              (std::vector<std::string>{"a1 ann", "a2 ann", "a1 bob", "a2 bob"}));
    // Each copy of Page1 holds both of its "First" memos, filled from that copy's row.
    EXPECT_EQ(itemsNamed(out.report.pages[1], "First").size(), 2u);
    EXPECT_EQ(textsNamed(out.report, "Second"), (std::vector<std::string>{"b 3"}));
}

}  // namespace
}  // namespace pt::engine::layout::testing
