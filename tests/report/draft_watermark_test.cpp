/*
 * Checks the draft watermark in three ways. makeWatermark builds one page's mark.
 * StampDraftWatermark puts a mark first on each page of a whole report. DraftStamper does the same
 * for pages as they pass on to a sink. The flag text decides between draft and final, and only
 * exactly "0" means final. A page that already holds an item with its mark's name ends the
 * stamping there: the whole-report call records "Duplicate name" at once, the stamper only when
 * endDocument is called. Both ways must give the same marks.
 */
#include "report/draft_watermark.h"

#include <gtest/gtest.h>

namespace pt::report {
namespace {

using engine::PreparedItem;
using engine::PreparedPage;
using engine::PreparedReport;

// A default page with one text memo of the given name. Tests use it to check that the mark goes
// before the memo, and to plant an item that clashes with a mark's name.
PreparedPage pageWithMemo(const std::string& memoName)
{
    PreparedPage page;  // A4, 10 mm margins
    PreparedItem memo;
    memo.name = memoName;
    memo.box = {40, 40, 200, 20};
    memo.content = engine::TextContent{};
    page.items.push_back(memo);
    return page;
}

// fonts_ is declared before layouter_, so it is constructed first and can be handed to the
// layouter's constructor.
class DraftWatermark : public ::testing::Test {
protected:
    engine::FontLibrary fonts_;
    engine::TextLayouter layouter_{fonts_};
    engine::ErrorSink errors_;
};

TEST_F(DraftWatermark, BoxOfAnA4PageWithTenMillimetreMargins)
{
    const PreparedItem mark = makeWatermark(PreparedPage{}, 1, layouter_);
    // Left 0 and top -200 inside the printable area, which starts at the margins.
    EXPECT_NEAR(mark.box.x, 10 * 3.77953, 1e-9);
    EXPECT_NEAR(mark.box.y, 10 * 3.77953 - 200, 1e-9);
    // The printable A4 area is 210 - 20 = 190 mm wide (718.1107) and 297 - 20 = 277 mm high
    // (1046.92981).
    EXPECT_NEAR(mark.box.w, 718.1107, 1e-9);
    EXPECT_NEAR(mark.box.h, 1046.92981, 1e-9);
}

TEST_F(DraftWatermark, TextIsLightGreyDraftAt128PointsTurnedAndCentred)
{
    PreparedPage page;
    page.font.family = "Times New Roman";
    page.font.bold = true;
    const PreparedItem mark = makeWatermark(page, 1, layouter_);
    ASSERT_TRUE(mark.is<engine::TextContent>());
    const auto& text = mark.as<engine::TextContent>();
    EXPECT_EQ(text.text, "Draft");
    EXPECT_EQ(text.font.family, "Times New Roman");  // the page's font
    EXPECT_TRUE(text.font.bold);
    EXPECT_EQ(text.font.size, 128);
    // The mark draws no fill and no frame, only the light text at 45 degrees, centred both ways.
    EXPECT_EQ(text.font.color, engine::Color::rgb(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(text.rotation, 45);
    EXPECT_EQ(text.hAlign, engine::HAlign::Center);
    EXPECT_EQ(text.vAlign, engine::VAlign::Center);
    EXPECT_TRUE(mark.fill.isNone());
    EXPECT_FALSE(mark.frame.any());

    // One line, laid out about the middle of the box (before the turn).
    ASSERT_EQ(text.lines.size(), 1u);
    const engine::TextLine& line = text.lines.front();
    EXPECT_EQ(line.text, "Draft");
    EXPECT_GT(line.width, 300);  // 128 pt letters, not a default-size text
    // The centre of the line lies within 2 units of the centre of the box, measured before the
    // rotation.
    EXPECT_NEAR(line.left + line.width / 2, mark.box.x + mark.box.w / 2, 2.0);
    EXPECT_GT(line.baseline, mark.box.y + mark.box.h / 2);
    // The baseline lies below the box's middle, but by less than one 128 pt line: 128 * 96 / 72 =
    // about 170.7 units.
    EXPECT_LT(line.baseline, mark.box.y + mark.box.h / 2 + 128 * 96.0 / 72.0);
}

TEST_F(DraftWatermark, EachPageGetsItsNumberedMarkFirst)
{
    PreparedReport report;
    for (const char* memo : {"Memo1", "Memo2", "Memo3"})
        report.pages.push_back(pageWithMemo(memo));
    // Any flag other than exactly "0" stamps; here "1" marks every page and records no error.
    StampDraftWatermark(report, "1", layouter_, errors_);
    EXPECT_TRUE(errors_.empty());
    for (std::size_t i = 0; i < 3; ++i) {
        // Each page ends up with two items: its numbered mark first, then the memo it already had.
        ASSERT_EQ(report.pages[i].items.size(), 2u);
        EXPECT_EQ(report.pages[i].items[0].name, "wtrMark" + std::to_string(i + 1));
        EXPECT_EQ(report.pages[i].items[1].name, "Memo" + std::to_string(i + 1));
    }
}

TEST_F(DraftWatermark, EveryBoxFollowsItsOwnPage)
{
    PreparedReport report;
    report.pages.push_back(PreparedPage{});
    PreparedPage landscape;
    landscape.paperWidth = 297;
    landscape.paperHeight = 210;
    landscape.leftMargin = 20;
    landscape.topMargin = 15;
    landscape.rightMargin = 5;
    landscape.bottomMargin = 25;
    report.pages.push_back(landscape);
    // The flag "draft" also stamps. The second page's box uses its own paper size and margins, not
    // the first page's.
    StampDraftWatermark(report, "draft", layouter_, errors_);
    const engine::Rect& second = report.pages[1].items[0].box;
    EXPECT_NEAR(second.x, 20 * 3.77953, 1e-9);
    EXPECT_NEAR(second.y, 15 * 3.77953 - 200, 1e-9);
    // The landscape printable area is 297 - 20 - 5 = 272 mm wide and 210 - 15 - 25 = 170 mm high.
    EXPECT_NEAR(second.w, 272 * 3.77953, 1e-9);
    EXPECT_NEAR(second.h, 170 * 3.77953, 1e-9);
}

TEST_F(DraftWatermark, OnlyExactlyZeroMeansFinal)
{
    // Zero padding, a leading space, the word false and the letter O are all drafts, because only
    // the exact text "0" is final.
    for (const char* flag : {"1", "00", " 0", "false", "O"}) {
        PreparedReport report;
        report.pages.push_back(pageWithMemo("Memo1"));
        StampDraftWatermark(report, flag, layouter_, errors_);
        EXPECT_EQ(report.pages[0].items.front().name, "wtrMark1") << '"' << flag << '"';
    }
    PreparedReport final;
    final.pages.push_back(pageWithMemo("Memo1"));
    StampDraftWatermark(final, "0", layouter_, errors_);
    EXPECT_EQ(final.pages[0].items.size(), 1u);
}

TEST_F(DraftWatermark, NoPagesNothingToDo)
{
    PreparedReport report;
    StampDraftWatermark(report, "1", layouter_, errors_);
    EXPECT_TRUE(report.pages.empty());
    EXPECT_TRUE(errors_.empty());
}

TEST_F(DraftWatermark, ATakenNameStopsTheStampingAtThatPage)
{
    PreparedReport report;
    report.pages.push_back(pageWithMemo("Memo1"));
    report.pages.push_back(pageWithMemo("wtrMark2"));  // a template object of that name
    report.pages.push_back(pageWithMemo("Memo3"));
    // Page 1 is stamped. Page 2 then clashes, so one "Duplicate name" is recorded and neither page
    // 2 nor page 3 gets a mark.
    StampDraftWatermark(report, "1", layouter_, errors_);
    EXPECT_EQ(errors_.lines(), std::vector<std::string>{"Duplicate name"});
    EXPECT_EQ(report.pages[0].items.front().name, "wtrMark1");
    EXPECT_EQ(report.pages[1].items.size(), 1u);
    EXPECT_EQ(report.pages[2].items.size(), 1u);
}

TEST_F(DraftWatermark, PagesGoingByAreStampedUntilANameIsTaken)
{
    // kept gathers the pages the stamper passes on, in kept.report.
    engine::KeepingPageSink kept;
    DraftStamper stamper(kept, layouter_);
    // Nothing is stamped before the first page arrives.
    EXPECT_FALSE(stamper.stampedAny());
    for (const char* memo : {"Memo1", "Memo2", "wtrMark3", "Memo4"})
        stamper.addPage(pageWithMemo(memo));
    EXPECT_TRUE(stamper.stampedAny());
    const auto& pages = kept.report.pages;
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_EQ(pages[0].items.front().name, "wtrMark1");
    EXPECT_EQ(pages[1].items.front().name, "wtrMark2");
    EXPECT_EQ(pages[1].items[1].name, "Memo2");
    EXPECT_EQ(pages[2].items.size(), 1u);  // its own wtrMark3 only
    EXPECT_EQ(pages[3].items.size(), 1u);  // the stamping stopped
    // The error belongs to the end of the document.
    EXPECT_TRUE(errors_.empty());
    stamper.endDocument(errors_);
    EXPECT_EQ(errors_.lines(), std::vector<std::string>{"Duplicate name"});
}

// Streaming the pages through DraftStamper and stamping the finished report must give the same
// names, positions and line counts for every mark.
TEST_F(DraftWatermark, AStampedPageEqualsTheWholeReportStamping)
{
    PreparedReport whole;
    for (const char* memo : {"Memo1", "Memo2"})
        whole.pages.push_back(pageWithMemo(memo));
    engine::KeepingPageSink kept;
    DraftStamper stamper(kept, layouter_);
    for (const auto& page : whole.pages)
        stamper.addPage(page);
    StampDraftWatermark(whole, "1", layouter_, errors_);
    stamper.endDocument(errors_);
    EXPECT_TRUE(errors_.empty());
    ASSERT_EQ(kept.report.pages.size(), whole.pages.size());
    for (std::size_t p = 0; p < whole.pages.size(); ++p) {
        ASSERT_EQ(kept.report.pages[p].items.size(), whole.pages[p].items.size());
        const PreparedItem& a = kept.report.pages[p].items[0];
        const PreparedItem& b = whole.pages[p].items[0];
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.box.x, b.box.x);
        EXPECT_EQ(a.box.y, b.box.y);
        EXPECT_EQ(a.as<engine::TextContent>().lines.size(), b.as<engine::TextContent>().lines.size());
    }
}

}  // namespace
}  // namespace pt::report
