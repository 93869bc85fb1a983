// Line breaking and line alignment on paragraphs made by hand: every character one
// cluster 10 px wide, so the cases need no font and show the rule they test.

#include "engine/text/line_breaker.h"
#include "engine/text/line_placer.h"
#include "engine/text/text_boundaries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/encoding.h"

namespace pt::engine {
namespace {

// With every cluster this wide, a line's ink width is 10 px per code point, so the available
// widths in the cases read directly as character counts.
constexpr double kCharWidth = 10;

// One cluster per code point, with the breaking spaces flagged as shaping flags them,
// and the break opportunities marked from the real text boundaries.
ShapedParagraph paragraphOf(const std::string& text)
{
    // One cluster and one glyph per code point; cluster begin and end are byte offsets into the
    // UTF-8 text, so a three-byte ideograph spans three bytes but still one 10 px cluster.
    ShapedParagraph para;
    para.text = text;
    std::size_t pos = 0;
    while (pos < text.size()) {
        Cluster c;
        c.begin = static_cast<std::uint32_t>(pos);
        const char32_t cp = nextCodePoint(text, pos);
        c.end = static_cast<std::uint32_t>(pos);
        c.glyphBegin = static_cast<std::uint32_t>(para.glyphs.size());
        para.glyphs.push_back(ShapedGlyph{0, 0, kCharWidth, 0, 0});
        c.glyphEnd = c.glyphBegin + 1;
        c.width = kCharWidth;
        c.space = isBreakingSpace(cp);
        para.clusters.push_back(c);
    }
    // Break opportunities come from the real boundary finder over the same text, so the hyphen,
    // minus-sign and ideograph cases test the shipped rules.
    BoundaryFinder finder;
    markBreakOpportunities(para, finder.find(para.text));
    return para;
}

// Counts code points by stepping nextCodePoint, giving the expected ink width of a line as ten
// times this count.
std::size_t codePoints(const std::string& text)
{
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); ++count)
        nextCodePoint(text, pos);
    return count;
}

// Rebuilds each line's visible text from its first cluster up to inkEnd, so spaces after the ink
// are left out; a line without ink becomes an empty string, as for an empty paragraph.
std::vector<std::string> lineTexts(const ShapedParagraph& para, const std::vector<LineSpan>& lines)
{
    std::vector<std::string> out;
    for (const auto& line : lines) {
        if (line.inkEnd == line.begin) {
            out.emplace_back();
            continue;
        }
        const std::uint32_t begin = para.clusters[line.begin].begin;
        out.push_back(para.text.substr(begin, para.clusters[line.inkEnd - 1].end - begin));
    }
    return out;
}

TEST(LineBreakerTest, BreaksAParagraphIntoLinesOfTheAvailableWidth)
{
    struct Case {
        const char* name;
        std::string text;
        double available;
        bool wrap;
        bool wordBreak;
        double paragraphGap;
        std::vector<std::string> lines;
    };
    // Worked widths: "aaa bbb" is 70 px, so 70 and 69.995 fit but 69.98 breaks, a slack between
    // 0.005 and 0.02 px. "aa bbbbbb" at 50 first moves the 60 px word to its own line, then splits
    // it at 50 into "bbbbb" and "b"; with word break the first line is filled to "aa bb". A 20 px
    // first-line gap leaves 30 px, so "aa bb" breaks.
    const Case cases[] = {
        {"fits", "aaa bbb", 100, true, false, 0, {"aaa bbb"}},
        {"exactly fits", "aaa bbb", 70, true, false, 0, {"aaa bbb"}},
        {"fits within the tolerance", "aaa bbb", 69.995, true, false, 0, {"aaa bbb"}},
        {"just too wide", "aaa bbb", 69.98, true, false, 0, {"aaa", "bbb"}},
        {"at the space", "aaa bbb", 50, true, false, 0, {"aaa", "bbb"}},
        {"no wrapping", "aaa bbb", 10, false, false, 0, {"aaa bbb"}},
        {"a word wider than the line", "aaaaaa", 30, true, false, 0, {"aaa", "aaa"}},
        {"whole words first", "aa bbbbbb", 50, true, false, 0, {"aa", "bbbbb", "b"}},
        {"word break fills lines", "aa bbbbbb", 50, true, true, 0, {"aa bb", "bbbb"}},
        {"narrower than a character", "ab", 5, true, false, 0, {"a", "b"}},
        {"spaces at a break belong to no line", "aa   bb", 20, true, false, 0, {"aa", "bb"}},
        {"trailing spaces are not ink", "aa  ", 100, true, false, 0, {"aa"}},
        {"after a hyphen inside a word", "ab-cd", 40, true, false, 0, {"ab-", "cd"}},
        {"not after a leading minus", "-12345", 30, true, false, 0, {"-12", "345"}},
        {"not after a minus sign after a space", "a -bcd", 40, true, false, 0, {"a", "-bcd"}},
        {"first line indented", "aa bb", 50, true, false, 20, {"aa", "bb"}},
        {"between ideographs",
         "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97",
         20,
         true,
         false,
         0,
         {"\xE4\xB8\xAD\xE6\x96\x87", "\xE5\xAD\x97"}},
        {"empty paragraph", "", 50, true, false, 0, {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ShapedParagraph para = paragraphOf(c.text);
        TextStyle style;
        style.wordBreak = c.wordBreak;
        style.paragraphGap = c.paragraphGap;
        std::vector<LineSpan> lines;
        // The paragraph index 3 is arbitrary; the loop checks it is copied onto every line
        // produced.
        breakParagraph(para, 3, style, c.available, c.wrap, lines);
        EXPECT_EQ(lineTexts(para, lines), c.lines);
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(lines.front().first);
        EXPECT_TRUE(lines.back().last);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].paragraph, 3u);
            EXPECT_EQ(lines[i].first, i == 0);
            EXPECT_EQ(lines[i].last, i + 1 == lines.size());
            // Ink width excludes trailing and breaking spaces, matching the visible text rebuilt
            // above.
            EXPECT_DOUBLE_EQ(lines[i].inkWidth, kCharWidth * double(codePoints(lineTexts(para, lines)[i])));
        }
    }
}

TEST(LineBreakerTest, AppendsToTheLinesOfEarlierParagraphs)
{
    const ShapedParagraph first = paragraphOf("aa bb");
    const ShapedParagraph second = paragraphOf("cc");
    TextStyle style;
    std::vector<LineSpan> lines;
    breakParagraph(first, 0, style, 30, true, lines);
    // breakParagraph appends to the vector: at 30 px "aa bb" yields two lines, then "cc" adds a
    // third tagged paragraph 1 that is both first and last.
    breakParagraph(second, 1, style, 30, true, lines);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].paragraph, 0u);
    EXPECT_TRUE(lines[1].last);
    EXPECT_EQ(lines[2].paragraph, 1u);
    EXPECT_TRUE(lines[2].first && lines[2].last);
}

TEST(LineBreakerTest, ParagraphsEndAtAnyLineBreak)
{
    using Ranges = std::vector<std::pair<std::size_t, std::size_t>>;
    struct Case {
        std::string text;
        Ranges ranges;
    };
    // Ranges are byte [begin, end) pairs excluding the break characters. "\r\n" counts as one
    // break, and "\n" and "\r" count singly. A trailing break adds no empty paragraph, but two
    // breaks in a row give the empty range {3, 3}, and empty text gives none.
    const Case cases[] = {
        {"", {}},
        {"ab", {{0, 2}}},
        {"ab\r\ncd", {{0, 2}, {4, 6}}},
        {"ab\ncd\ref", {{0, 2}, {3, 5}, {6, 8}}},
        {"ab\n", {{0, 2}}},
        {"ab\n\ncd", {{0, 2}, {3, 3}, {4, 6}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(paragraphRanges(c.text), c.ranges);
    }
}

TEST(LinePlacerTest, AlignsALineInItsFrame)
{
    struct Case {
        const char* name;
        HAlign align;
        bool first;
        bool last;
        double paragraphGap;
        double x;
        double extraPerSpace;
    };
    // "aa bb" is 50 px of ink with one space; the frame is 100 px wide with 2 px gaps.
    const Case cases[] = {
        {"left", HAlign::Left, false, false, 0, 2, 0},
        {"right", HAlign::Right, false, false, 0, 48, 0},
        {"centre", HAlign::Center, false, false, 0, 25, 0},
        {"justified", HAlign::Justify, false, false, 0, 2, 46},
        {"justified, last line", HAlign::Justify, false, true, 0, 2, 0},
        {"left, indented first line", HAlign::Left, true, false, 10, 12, 0},
        {"centre, indented first line", HAlign::Center, true, false, 10, 30, 0},
        {"right ignores the indent", HAlign::Right, true, false, 10, 48, 0},
        {"justified, indented first line", HAlign::Justify, true, false, 10, 12, 36},
    };
    const ShapedParagraph para = paragraphOf("aa bb");
    const Rect frame{0, 5, 100, 20};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextStyle style;
        style.hAlign = c.align;
        style.paragraphGap = c.paragraphGap;
        LineSpan span;
        span.begin = 0;
        span.inkEnd = para.clusters.size();
        span.inkWidth = 50;
        span.first = c.first;
        span.last = c.last;
        // Usable width is the frame minus gapX on each side; the expected values imply a default
        // gapX of 2, leaving 96. Right: 2 + 96 − 50 = 48. Centre: 2 + 46/2 = 25. Justify puts all
        // 46 spare pixels on the one space. With a 10 px first-line indent, centre gives 12 + (86
        // − 50)/2 = 30 and justify gives 36 extra. The last line is not stretched.
        const LinePosition position = alignLine(para, span, style, frame, frame.w - 2 * style.gapX);
        EXPECT_DOUBLE_EQ(position.x, c.x);
        EXPECT_DOUBLE_EQ(position.extraPerSpace, c.extraPerSpace);
    }
}

TEST(LinePlacerTest, JustifyingALineWithoutSpacesWidensNothing)
{
    const ShapedParagraph para = paragraphOf("aaaaa");
    TextStyle style;
    style.hAlign = HAlign::Justify;
    LineSpan span;
    span.inkEnd = para.clusters.size();
    span.inkWidth = 50;
    // With no space to widen, the 46 spare pixels stay unused and the line starts at the left gap
    // as if left-aligned.
    const LinePosition position = alignLine(para, span, style, Rect{0, 0, 100, 20}, 96);
    EXPECT_DOUBLE_EQ(position.x, 2);
    EXPECT_DOUBLE_EQ(position.extraPerSpace, 0);
}

}  // namespace
}  // namespace pt::engine
