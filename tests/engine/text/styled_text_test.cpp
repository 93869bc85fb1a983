/*
 * Tests the two parsers for HTML-like markup. parseHtmlColor turns a hex or named colour into a
 * Color and reports success; each case checks that a failed parse leaves the output as it was.
 * parseHtmlTags strips the tags it knows, turns `<br>` and some entities into characters, and
 * records style ranges over the remaining text, read back through styleAt. The tests cover
 * nesting, unbalanced tags, unknown tags, stray brackets and the rule that ranges tile the text.
 */
#include "engine/text/styled_text.h"

#include <gtest/gtest.h>

namespace pt::engine {
namespace {

TEST(HtmlColor, ReadsHexAndNames)
{
    struct Case {
        const char* text;
        bool ok;
        Color color;
    };
    // Three hex digits each double: "#F80" becomes 0xFF, 0x88, 0x00, i.e. 255, 136, 0. Five digits
    // and non-hex digits are rejected, and so are unknown names.
    const Case cases[] = {
        {"#FF8000", true, Color::rgb(255, 128, 0)},
        {"#0a0B0c", true, Color::rgb(10, 11, 12)},
        {"#F80", true, Color::rgb(255, 136, 0)},
        {"red", true, Color::rgb(255, 0, 0)},
        {"clNavy", true, Color::rgb(0, 0, 128)},
        {"Gray", true, Color::rgb(128, 128, 128)},
        {"#GG0000", false, {}},
        {"#12345", false, {}},
        {"chartreuse-ish", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A sentinel that no case expects, so a failed parse that still wrote a colour is caught.
        Color color = Color::rgb(1, 2, 3);
        EXPECT_EQ(parseHtmlColor(c.text, color), c.ok);
        EXPECT_EQ(color, c.ok ? c.color : Color::rgb(1, 2, 3));
    }
}

TEST(HtmlTags, NestAndClose)
{
    FontSpec font;
    // The base colour comes back once every font tag is closed, as 'h' shows.
    font.color = Color::rgb(0, 0, 255);
    const StyledText t = parseHtmlTags(
        "a<B>b<i>c</i></b><sup>d</sup><font color=red>e<font color='#00FF00'>f</font>g</font>h", font);
    EXPECT_EQ(t.text, "abcdefgh");
    // Each letter occurs once, so find gives the one position whose style matters.
    auto at = [&](char c) { return t.styleAt(t.text.find(c)); };
    EXPECT_FALSE(at('a').bold);
    EXPECT_TRUE(at('b').bold);
    EXPECT_FALSE(at('b').italic);
    EXPECT_TRUE(at('c').bold && at('c').italic);
    EXPECT_TRUE(at('d').superscript);
    EXPECT_FALSE(at('d').bold);
    EXPECT_EQ(at('e').color, Color::rgb(255, 0, 0));
    EXPECT_EQ(at('f').color, Color::rgb(0, 255, 0));
    EXPECT_EQ(at('g').color, Color::rgb(255, 0, 0));
    EXPECT_EQ(at('h').color, Color::rgb(0, 0, 255));
    // Ranges tile the text in order.
    std::size_t end = 0;
    // Each range must start where the previous one ended; if there were no ranges, `end` would
    // stay 0 and the final check would fail on nonempty text.
    for (const auto& r : t.ranges) {
        EXPECT_EQ(r.begin, end);
        end = r.end;
    }
    EXPECT_EQ(end, t.text.size());
}

TEST(HtmlTags, UnbalancedTagsDoNotUnderflow)
{
    // Closing tags with nothing open, at the start and after the last match, must not pop below
    // the base style.
    const StyledText t = parseHtmlTags("</b>a<b>b<font color=>c</font></font></b></b>d<i>e", FontSpec{});
    EXPECT_EQ(t.text, "abcde");
    auto at = [&](char c) { return t.styleAt(t.text.find(c)); };
    EXPECT_FALSE(at('a').bold);
    EXPECT_TRUE(at('b').bold);
    EXPECT_EQ(at('c').color, Color::rgb(0, 0, 0));  // an empty colour keeps the current one
    EXPECT_FALSE(at('d').bold);                     // extra closing tags change nothing
    EXPECT_TRUE(at('e').italic);                    // an unclosed tag runs to the end
}

TEST(HtmlTags, UnknownTagsAndStrayBracketsStayAsText)
{
    const StyledText t = parseHtmlTags("1 < 2 <table> x<br>y &amp; &nbsp;z &copy;", FontSpec{});
    // Unknown tags and a lone '<' are kept verbatim, `<br>` becomes "\n", `&amp;` becomes '&',
    // `&nbsp;` becomes a two-byte character, and `&copy;` is not recognised.
    EXPECT_EQ(t.text, "1 < 2 <table> x\ny & \xC2\xA0z &copy;");
}

TEST(HtmlTags, AStrayBracketBeforeATagLeavesTheTagWhole)
{
    // A tag ends before the next '<': "<b <i>" is text and then an italic tag.
    const StyledText t = parseHtmlTags("a <b <i>c</i> x<u>d</u>", FontSpec{});
    // "<b " has no '>' before the next '<', so it stays text. The 'x' between `</i>` and `<u>`
    // shows that the underline starts only at its own tag.
    EXPECT_EQ(t.text, "a <b c xd");
    EXPECT_TRUE(t.styleAt(t.text.find('c')).italic);
    EXPECT_FALSE(t.styleAt(t.text.find('c')).bold);
    EXPECT_TRUE(t.styleAt(t.text.find('d')).underline);
    EXPECT_FALSE(t.styleAt(t.text.find('x')).underline);
}

}  // namespace
}  // namespace pt::engine
