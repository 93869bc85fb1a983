// Text as the layout really produced it: glyph runs from installed fonts, inline tags,
// quarter turns.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "browser_shot.h"
#include "engine/export/html/html_export.h"
#include "engine/export/html/html_style.h"
#include "engine/text/text_layouter.h"
#include "support/missing_tool.h"

namespace pt::engine {
namespace {

// The anchor's position in the screenshot minus its page position gives the shift from page pixels
// to screenshot pixels.
constexpr Rect kAnchor{40, 40, 60, 20};        // filled green: where the page sits on screen
constexpr Rect kTurnedBox{310, 40, 30, 110};   // the quarter-turned memo
constexpr Rect kTaggedBox{350, 100, 360, 18};  // the memo with inline tags

// Items are laid out by a real TextLayouter over the installed fonts, so their content holds glyph
// runs and faces as production text would.
class LaidOutText : public ::testing::Test {
protected:
    PreparedItem item(const std::string& text, const TextStyle& style, Rect box)
    {
        PreparedItem result;
        result.name = "Memo";
        result.box = box;
        result.content = layouter_.layoutContent(text, style, box);
        return result;
    }

    // Static because it only wraps the given items into a report of one page.
    static PreparedReport onePage(std::vector<PreparedItem> items)
    {
        PreparedReport report;
        report.pages.emplace_back();
        report.pages[0].items = std::move(items);
        return report;
    }

    // Empty text with a pure green fill, easy to find in a screenshot.
    PreparedItem anchor()
    {
        PreparedItem result = item("", TextStyle{}, kAnchor);
        result.fill = Color::rgb(0, 255, 0);
        return result;
    }

    // A 90-degree turn in a box 30 wide and 110 tall; the colour is a parameter so the browser
    // test can find the text by its blue.
    PreparedItem turned(Color colour)
    {
        TextStyle style;
        style.rotation = 90;
        style.font.size = 12;
        style.font.bold = true;
        style.font.color = colour;
        return item("Diputar 90", style, kTurnedBox);
    }

    // allowHtml makes the layouter read the tags as styling, so they give runs of their own rather
    // than literal text.
    PreparedItem tagged()
    {
        TextStyle style;
        style.allowHtml = true;
        return item(
            "Normal <b>tebal</b> <i>miring</i> <u>garis</u> <font color=\"red\">merah</font> x<sup>2</sup>",
            style, kTaggedBox);
    }

    // fonts_ is declared before layouter_, and members are constructed in declaration order, so
    // fonts_ exists when layouter_ is built from it.
    FontLibrary fonts_;
    TextLayouter layouter_{fonts_};
};

// The markup of the first text item block.
std::string firstTextBlock(const std::string& html)
{
    // The block is taken up to the end of its line. If no text block is found, at is npos and
    // substr throws std::out_of_range.
    const auto at = html.find("<div class=\"t\"");
    return html.substr(at, html.find('\n', at) - at);
}

TEST_F(LaidOutText, QuarterTurnClipsToTheBoxAndTurnsTheTextInsideIt)
{
    const std::string block = firstTextBlock(exportHtml(onePage({turned(Color::rgb(0, 0, 0))})));
    // Only the outer div's opening tag: the clip, which must hold the unturned box and no
    // transform.
    const std::string clip = block.substr(0, block.find('>'));
    EXPECT_NE(clip.find("left:310px;top:40px;width:30px;height:110px;"), std::string::npos) << clip;
    EXPECT_NE(clip.find("overflow:hidden;"), std::string::npos) << clip;
    EXPECT_EQ(clip.find("transform"), std::string::npos) << clip;
    // The inner div starts at the clip's corner with the box's own width and height, and only it
    // carries the turn.
    EXPECT_NE(block.find("><div style=\"left:0;top:0;width:30px;height:110px;transform:rotate(-90deg);\">"),
              std::string::npos)
        << block;
    EXPECT_NE(block.find(">Diputar 90<"), std::string::npos) << block;
}

TEST_F(LaidOutText, InlineTagsBecomeStyledSpans)
{
    const std::string block = firstTextBlock(exportHtml(onePage({tagged()})));
    // untagged text takes the item's look, so it needs no span
    EXPECT_NE(block.find(">Normal <span"), std::string::npos) << block;
    for (const char* span : {"<span style=\"font-weight:bold;\">tebal</span>",
                             "<span style=\"font-style:italic;\">miring</span>",
                             "<span style=\"text-decoration:underline;\">garis</span>",
                             "<span style=\"color:#FF0000;\">merah</span>"})
        EXPECT_NE(block.find(span), std::string::npos) << span << "\n" << block;
    // the superscript: smaller and raised above the baseline
    const auto sup = block.rfind("<span style=\"font-size:");
    ASSERT_NE(sup, std::string::npos) << block;
    const std::string supSpan = block.substr(sup, block.find("</span>", sup) - sup);
    EXPECT_NE(supSpan.find(";vertical-align:"), std::string::npos) << supSpan;
    // A vertical-align with no minus sign means the text is raised, not lowered.
    EXPECT_EQ(supSpan.find("vertical-align:-"), std::string::npos) << supSpan;
    EXPECT_EQ(supSpan.substr(supSpan.size() - 2), ">2") << supSpan;
    // The base "x" stays plain text right before the superscript span.
    EXPECT_NE(block.find("x<span"), std::string::npos) << block;
}

TEST_F(LaidOutText, FamilyListNamesTheFaceTheLayoutUsed)
{
    TextStyle style;
    style.font.family = "Arial Narrow";
    const PreparedItem narrow = item("Sempit", style, {10, 10, 200, 20});
    // at() throws if the layout produced no line or no run, which would end the test.
    const auto& run = narrow.as<TextContent>().lines.at(0).runs.at(0);
    ASSERT_TRUE(run.face);
    // Which face the layouter picks depends on the fonts installed, so a missing narrow face is
    // reported through PT_MISSING instead of being checked.
    if (run.face->file.find("LiberationSansNarrow") == std::string::npos)
        PT_MISSING() << "the narrow stand-in face is not installed: " << run.face->file;
    const std::string block = firstTextBlock(exportHtml(onePage({narrow})));
    EXPECT_NE(block.find("font-family:'Arial Narrow','Liberation Sans Narrow',sans-serif;"),
              std::string::npos)
        << block;
}

TEST_F(LaidOutText, BrowserShowsTurnedTextWholeAndInlineColour)
{
    ASSERT_TRUE(testing::haveChromium()) << "chromium is not installed";
    const testing::Image image =
        testing::screenshot(exportHtml(onePage({anchor(), turned(Color::rgb(0, 0, 255)), tagged()})));
    // An unexpected width means the screenshot failed; the log explains why.
    ASSERT_EQ(image.width, 900) << image.log;
    const Rect green = testing::findColour(image, 0, 255, 0);
    ASSERT_GT(green.w, 0) << "no anchor";
    // The offset at which the browser drew page coordinates, taken from the anchor.
    const double left = green.x - kAnchor.x, top = green.y - kAnchor.y;

    // the whole turned text runs up the box (about 70 px of it), inside the box
    const Rect blue = testing::findColour(image, 0, 0, 255, 90);
    ASSERT_GT(blue.w, 0) << "no turned text";
    // Taller than 55 and narrower than 25 means the blue text runs up the box, not across it.
    EXPECT_GT(blue.h, 55);
    EXPECT_LT(blue.w, 25);
    // Each edge may be off by at most 1 px from the box, allowing for antialiasing.
    EXPECT_GE(blue.x - left, kTurnedBox.x - 1);
    EXPECT_LE(blue.right() - left, kTurnedBox.right() + 1);
    EXPECT_GE(blue.y - top, kTurnedBox.y - 1);
    EXPECT_LE(blue.bottom() - top, kTurnedBox.bottom() + 1);

    // "merah" in red, on the tagged memo's line
    const Rect red = testing::findColour(image, 255, 0, 0, 90);
    ASSERT_GT(red.w, 0) << "no red text";
    EXPECT_GE(red.y - top, kTaggedBox.y - 1);
    EXPECT_LE(red.bottom() - top, kTaggedBox.bottom() + 1);
    // The red word starts more than 100 px into the tagged box, after the words before it.
    EXPECT_GT(red.x - left, kTaggedBox.x + 100);
}

// Runs laid out by hand: faces that cannot be read, synthetic styles.
PreparedReport handRun(FaceRef face)
{
    PreparedItem item;
    item.box = {10, 10, 200, 20};
    TextContent text;
    text.text = "Kas";
    TextLine line;
    line.text = "Kas";
    line.baseline = 25;
    line.left = 12;
    line.width = 20;
    GlyphRun run;
    // The run holds its face through a shared pointer to a const FaceRef.
    run.face = std::make_shared<const FaceRef>(std::move(face));
    run.size = 10;
    for (const char* c : {"K", "a", "s"})
        run.add(Glyph{1, 12, 25, 6}, c);
    line.runs.push_back(run);
    text.lines.push_back(line);
    item.content = text;
    PreparedReport report;
    report.pages.emplace_back();
    report.pages[0].items.push_back(item);
    return report;
}

// When the face file cannot be read, the cases expect bold and italic to come from the face name
// or from its synthetic flags. A regular face gets no span.
TEST(HtmlRunStyle, StyleOfFacesTheBrowserCannotBeToldByName)
{
    struct Case {
        const char* what;
        FaceRef face;
        const char* span;  // "" when the run needs none
    };
    const std::string missing = "/nonexistent/font.ttf";
    const Case cases[] = {
        {"unreadable, bold italic by name",
         {missing, 0, "Foo-BoldItalic"},
         "font-weight:bold;font-style:italic;"},
        {"unreadable, oblique by name", {missing, 0, "Foo-Oblique"}, "font-style:italic;"},
        {"unreadable, regular", {missing, 0, "Foo"}, ""},
        {"synthetic bold", {missing, 0, "Foo", true, false}, "font-weight:bold;"},
        {"synthetic italic", {missing, 0, "Foo-Regular", false, true}, "font-style:italic;"},
    };
    for (const Case& c : cases) {
        const std::string html = exportHtml(handRun(c.face));
        // An empty span means the run is expected as plain text straight inside its div, whose
        // style ends in "px;".
        if (*c.span)
            EXPECT_NE(html.find("<span style=\"" + std::string(c.span) + "\">Kas</span>"), std::string::npos)
                << c.what << "\n"
                << html;
        else
            EXPECT_NE(html.find("px;\">Kas</div>"), std::string::npos) << c.what << "\n" << html;
    }
}

TEST(HtmlRunStyle, GlyphsClippedAwayLeaveTheirLineEmpty)
{
    // The line text is set but the run has no glyphs, so nothing of the line may reach the HTML.
    PreparedReport report = handRun(FaceRef{"/nonexistent/font.ttf", 0, "Foo"});
    TextLine& line = report.pages[0].items[0].as<TextContent>().lines[0];
    line.text = "Hilang";
    line.runs[0].glyphs.clear();
    const std::string html = exportHtml(report);
    EXPECT_EQ(html.find("Hilang"), std::string::npos) << html;
}

// The template family comes first and the face family follows unless it is empty or matches
// case-insensitively. The generic fallback follows the family kind. Quotes, '<', ';' and ':' are
// stripped from names.
TEST(HtmlRunStyle, FamilyListKeepsTheTemplatesFamilyFirst)
{
    const std::pair<std::pair<const char*, const char*>, const char*> cases[] = {
        {{"Arial Narrow", "Liberation Sans Narrow"},
         "font-family:'Arial Narrow','Liberation Sans Narrow',sans-serif;"},
        {{"Arial", "arial"}, "font-family:'Arial',sans-serif;"},
        {{"Arial", ""}, "font-family:'Arial',sans-serif;"},
        {{"Times New Roman", "Liberation Serif"}, "font-family:'Times New Roman','Liberation Serif',serif;"},
        {{"Courier New", "Liberation Mono"}, "font-family:'Courier New','Liberation Mono',monospace;"},
        {{"", "DejaVu Sans"}, "font-family:'DejaVu Sans',sans-serif;"},
        {{"Evil';x:y", "Sans\"<"}, "font-family:'Evilxy','Sans',sans-serif;"},
    };
    for (const auto& [in, expected] : cases)
        EXPECT_EQ(html::fontFamily(in.first, in.second), expected) << in.first << " / " << in.second;
}

}  // namespace
}  // namespace pt::engine
