/*
 * Checks TextLayouter against widths taken straight from the font file with FreeType rather than
 * from the shaping code. Covered are line breaking, alignment, justification, spacing, clipping,
 * required sizes, rotation, HTML runs, fallback faces, decoration metrics and the reporting of
 * characters that no face covers. The fixture ties together a FontLibrary, a layouter that holds a
 * reference to it, and an AdvanceRuler. measure() picks the face the library gives for the style's
 * family, bold and italic, then sums that face's raw advances. Many expected numbers assume Arial
 * 10 pt lays out at 13 px with 2 px gaps on each side, as the constants show.
 */
#include "engine/text/text_layouter.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <string>
#include <vector>

#include "base/encoding.h"

namespace pt::engine {
namespace {

// Advances measured straight from the font file with FreeType, independent of the
// shaping code: the sum of the unscaled advances of each character's glyph.
class AdvanceRuler {
public:
    // One FreeType library per ruler, released by the destructor; faces are opened per call.
    AdvanceRuler() { FT_Init_FreeType(&library_); }
    ~AdvanceRuler() { FT_Done_FreeType(library_); }

    // Opens the face file afresh each call and returns -1 if it cannot be opened. Advances are
    // loaded unscaled, in font units, and summed without kerning or shaping, then scaled: 1024
    // units in a 2048-unit em at 13 px give 6.5 px.
    double width(const FaceRef& ref, double pixelSize, std::string_view text) const
    {
        FT_Face face = nullptr;
        if (FT_New_Face(library_, ref.file.c_str(), ref.index, &face) != 0)
            return -1;
        double units = 0;
        std::size_t pos = 0;
        while (pos < text.size()) {
            // nextCodePoint moves `pos` past the decoded sequence; the loop depends on it
            // advancing.
            const char32_t cp = nextCodePoint(text, pos);
            // FT_Get_Char_Index returns 0 for an unmapped character, so such a character is
            // measured with the missing-glyph advance.
            FT_Load_Glyph(face, FT_Get_Char_Index(face, cp), FT_LOAD_NO_SCALE);
            units += face->glyph->advance.x;
        }
        // Converts the whole sum at once: units × pixels per em ÷ units per em.
        const double result = units * pixelSize / face->units_per_EM;
        FT_Done_Face(face);
        return result;
    }

private:
    FT_Library library_ = nullptr;
};

class TextLayouterTest : public ::testing::Test {
protected:
    // Sets only family and size; gaps, clipping, alignment and wrapping keep the TextStyle
    // defaults.
    TextStyle arial(double size = 10) const
    {
        TextStyle style;
        style.font.family = "Arial";
        style.font.size = size;
        return style;
    }
    // Resolves the same face for the style's family, bold and italic, and converts points to
    // pixels (10 pt to 13 px per the line-box test) before measuring.
    double measure(std::string_view text, const TextStyle& style)
    {
        const FontFace& face = fonts.face(style.font.family, style.font.bold, style.font.italic);
        return ruler.width(*face.ref(), pixelSizeOfPoints(style.font.size), text);
    }
    static std::vector<std::string> lineTexts(const TextLayout& layout)
    {
        std::vector<std::string> texts;
        for (const auto& line : layout.lines)
            texts.push_back(line.text);
        return texts;
    }
    // Rebuilds a line from its glyphs' texts, for comparing with line.text.
    static std::string glyphText(const TextLine& line)
    {
        std::string text;
        for (const auto& run : line.runs)
            for (const auto& g : run.glyphs)
                text += run.textOf(g);
        return text;
    }

    // Declared before the layouter, which keeps a reference to it.
    FontLibrary fonts;
    TextLayouter layouter{fonts};
    AdvanceRuler ruler;
};

// (1854 + 434) × 13 / 2048 = 29744 / 2048 ≈ 14.52 px; the 1e-9 tolerance means no rounding of the
// line box is allowed.
TEST_F(TextLayouterTest, LineBoxIsAscentPlusDescent)
{
    // Arial 10 pt is a 13 px font; Liberation Sans: ascent 1854, descent 434 of 2048.
    const double expected = (1854.0 + 434.0) * 13 / 2048;
    EXPECT_NEAR(layouter.lineHeight(arial(10).font), expected, 1e-9);
}

// One wrapping scenario: the text, the text whose measured width sets the box, a margin in px, and
// the expected lines.
struct BreakCase {
    const char* text;
    // The inner width (box minus gaps) as the measured width of this text plus a margin.
    const char* fits;
    double margin;
    std::vector<std::string> lines;
};

// A margin of +0.5 lets the measured text just fit and -0.5 makes it miss by half a pixel, testing
// both sides of each break. A zero margin shows that a line exactly as wide as the box still fits.
TEST_F(TextLayouterTest, BreaksLinesAtWordsByMeasuredAdvances)
{
    const std::vector<BreakCase> cases = {
        {"alpha beta gamma", "alpha beta", 0.5, {"alpha beta", "gamma"}},
        {"alpha beta gamma", "alpha beta", -0.5, {"alpha", "beta", "gamma"}},
        {"alpha beta gamma", "alpha beta gamma", 0.0, {"alpha beta gamma"}},
        {"alpha beta gamma", "alpha beta gamma", -0.5, {"alpha beta", "gamma"}},
        {"one  two", "one", 0.5, {"one", "two"}},  // spaces at the break vanish
        {"pre-war times", "pre-war", 0.5, {"pre-war", "times"}},
        {"pre-war times", "pre-wa", 0.5, {"pre-", "war", "times"}},  // hyphen breaks
        {"Rp. -1.250", "Rp. -1.2", 0.5, {"Rp.", "-1.250"}},          // a minus sign does not
        {"2021-2022 ok", "2021-20", 0.5, {"2021-", "2022 ok"}},
        {"mmmmmmmmmm", "mmmm", 0.5, {"mmmm", "mmmm", "mm"}},  // too long: by characters
        {"a\r\nb\nc\rd", "abcdef", 0, {"a", "b", "c", "d"}},  // explicit breaks
        {"a\r\n\r\nb\r\n", "abcdef", 0, {"a", "", "b"}},      // final break adds nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in width of '" + c.fits + "'");
        TextStyle style = arial();
        style.clip = false;
        // The box is the inner width plus a gap on each side; the offset of 10, 20 shows that the
        // box's position plays no part in breaking.
        const double inner = measure(c.fits, style) + c.margin;
        // For "mmmmmmmmmm" at the width of "mmmm", no word boundary exists, so lines break by
        // characters into 4, 4 and 2.
        const TextLayout laid = layouter.layout(c.text, style, Rect{10, 20, inner + 2 * style.gapX, 500});
        EXPECT_EQ(lineTexts(laid), c.lines);
        for (const auto& line : laid.lines) {
            // Every line must fit the inner width; the tolerance only absorbs summation error.
            EXPECT_LE(line.width, inner + 1e-6);
            EXPECT_EQ(glyphText(line), line.text);
        }
    }
}

// The + 4 adds the default 2 px gaps on each side. With wordBreak on, the long word is split so
// the first line fills up to "aaaa bbb"; with it off, the word moves to the next line whole.
TEST_F(TextLayouterTest, WordBreakFillsTheLine)
{
    TextStyle style = arial();
    style.wordBreak = true;
    const double inner = measure("aaaa bbb", style) + 0.5;
    const TextLayout laid = layouter.layout("aaaa bbbbbbb", style, Rect{0, 0, inner + 4, 500});
    EXPECT_EQ(lineTexts(laid), (std::vector<std::string>{"aaaa bbb", "bbbb"}));
    style.wordBreak = false;
    const TextLayout whole = layouter.layout("aaaa bbbbbbb", style, Rect{0, 0, inner + 4, 500});
    EXPECT_EQ(lineTexts(whole), (std::vector<std::string>{"aaaa", "bbbbbbb"}));
}

// Without wrapping, only explicit breaks start lines, and the first line keeps its full measured
// width even though the 30 px box is narrower.
TEST_F(TextLayouterTest, NoWrapKeepsOneLinePerParagraph)
{
    TextStyle style = arial();
    style.wordWrap = false;
    style.clip = false;
    const TextLayout laid = layouter.layout("alpha beta gamma\r\ndelta", style, Rect{0, 0, 30, 500});
    EXPECT_EQ(lineTexts(laid), (std::vector<std::string>{"alpha beta gamma", "delta"}));
    EXPECT_NEAR(laid.lines[0].width, measure("alpha beta gamma", style), 1e-6);
}

struct AlignCase {
    HAlign h;
    VAlign v;
};

TEST_F(TextLayouterTest, AlignsLinesInTheBox)
{
    const Rect box{30, 40, 300, 120};
    const char* text = "Total\r\nGrand total";
    for (const AlignCase c : {AlignCase{HAlign::Left, VAlign::Top}, AlignCase{HAlign::Right, VAlign::Bottom},
                              AlignCase{HAlign::Center, VAlign::Center}}) {
        SCOPED_TRACE(static_cast<int>(c.h));
        TextStyle style = arial();
        style.hAlign = c.h;
        style.vAlign = c.v;
        style.gapX = 3;
        style.gapY = 4;
        style.lineSpacing = 2;
        const TextLayout laid = layouter.layout(text, style, box);
        ASSERT_EQ(laid.lines.size(), 2u);
        const double lineHeight = layouter.lineHeight(style.font);
        const double ascent = 1854.0 * 13 / 2048;
        const double blockHeight = 2 * lineHeight + 2;
        EXPECT_NEAR(laid.textHeight, blockHeight, 1e-9);
        double top = box.y + 4;
        if (c.v == VAlign::Bottom)
            top = box.bottom() - 4 - blockHeight;
        if (c.v == VAlign::Center)
            top = box.y + (box.h - blockHeight) / 2;
        for (int i = 0; i < 2; ++i) {
            const TextLine& line = laid.lines[i];
            const double width = measure(line.text, style);
            EXPECT_NEAR(line.width, width, 1e-6);
            // Each line is one line height plus the 2 px spacing below the last, with the baseline
            // one ascent (1854 × 13 / 2048 ≈ 11.77 px) below the line's top.
            EXPECT_NEAR(line.baseline, top + i * (lineHeight + 2) + ascent, 1e-6);
            double left = box.x + 3;
            if (c.h == HAlign::Right)
                left = box.right() - 3 - width;
            if (c.h == HAlign::Center)
                left = box.x + (box.w - width) / 2;
            EXPECT_NEAR(line.left, left, 1e-6);
            // The first glyph must sit exactly at the line's left edge, so alignment is applied to
            // the glyphs as well as to the reported left.
            EXPECT_NEAR(line.runs.front().glyphs.front().x, left, 1e-6);
        }
    }
}

// The inner width is 10 px more than the first line needs. Justification must stretch that line to
// end at box.right() − 2 (the gap), while the last line stays left-aligned at its natural width.
TEST_F(TextLayouterTest, JustifiedLinesReachTheRightEdgeExceptTheLast)
{
    TextStyle style = arial();
    style.hAlign = HAlign::Justify;
    const double inner = measure("alpha beta gamma", style) + 10;
    const Rect box{0, 0, inner + 4, 500};
    const TextLayout laid = layouter.layout("alpha beta gamma delta", style, box);
    ASSERT_EQ(lineTexts(laid), (std::vector<std::string>{"alpha beta gamma", "delta"}));
    const Glyph& last = laid.lines[0].runs.back().glyphs.back();
    EXPECT_NEAR(last.x + last.advance, box.right() - 2, 1e-6);
    EXPECT_NEAR(laid.lines[0].width, inner, 1e-6);
    // The extra room goes into the two spaces, not between letters.
    const auto& glyphs = laid.lines[0].runs.front().glyphs;
    // The first two glyphs stay one advance of 'a' apart, so none of the extra room went between
    // letters.
    EXPECT_NEAR(glyphs[1].x - glyphs[0].x, measure("a", style), 1e-6);
    EXPECT_NEAR(laid.lines[1].left, 2, 1e-6);
    EXPECT_NEAR(laid.lines[1].width, measure("delta", style), 1e-6);
}

// 1.5 px is added after every character, trailing one included: "abc" gains 3 × 1.5 = 4.5. The 12
// px paragraph gap indents the first line, giving left = gapX 2 + 12.
TEST_F(TextLayouterTest, CharSpacingAndParagraphGapWidenLines)
{
    TextStyle style = arial();
    style.charSpacing = 1.5;
    style.paragraphGap = 12;
    style.clip = false;
    const TextLayout laid = layouter.layout("abc\r\nde", style, Rect{0, 0, 400, 100});
    ASSERT_EQ(laid.lines.size(), 2u);
    EXPECT_NEAR(laid.lines[0].left, 2 + 12, 1e-6);
    EXPECT_NEAR(laid.lines[0].width, measure("abc", style) + 3 * 1.5, 1e-6);
    const auto& g = laid.lines[0].runs.front().glyphs;
    EXPECT_NEAR(g[1].x - g[0].x, measure("a", style) + 1.5, 1e-6);
    // requiredWidth takes the widest line with its indent and spacing, plus both gaps: 12 + width
    // of "abc" + 4.5 + 4.
    EXPECT_NEAR(layouter.requiredWidth("abc\r\nde", style), 12 + measure("abc", style) + 4.5 + 4, 1e-6);
}

// A 120 × 45 box is too small for the text at 12 pt in every alignment, wrapping or not, so each
// layout must report overflow and still keep only what can show.
TEST_F(TextLayouterTest, ClippedTextNeverLeavesItsBox)
{
    const std::string text =
        "The quick brown fox jumps over the lazy dog. Pack my box with five dozen liquor jugs. "
        "Sphinx of black quartz, judge my vow.\r\nAnExtremelyLongWordWithoutAnySpaceInIt";
    for (const VAlign v : {VAlign::Top, VAlign::Center, VAlign::Bottom}) {
        for (const bool wrap : {true, false}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(v)) + (wrap ? " wrap" : " nowrap"));
            TextStyle style = arial(12);
            style.vAlign = v;
            style.wordWrap = wrap;
            style.hAlign = HAlign::Center;
            const Rect box{50, 60, 120, 45};
            const TextLayout laid = layouter.layout(text, style, box);
            EXPECT_TRUE(laid.overflowed);
            ASSERT_FALSE(laid.lines.empty());
            const FaceMetrics m = fonts.face("Arial", false, false).metrics(pixelSizeOfPoints(12));
            // Kept are the lines reaching into the box and the glyphs at least half
            // inside it; the exporter's clip cuts the rest.
            for (const auto& line : laid.lines) {
                // A line is kept when the span from ascent to descent overlaps the box by more
                // than zero.
                const double top = line.baseline - m.ascent, bottom = line.baseline + m.descent;
                EXPECT_GT(std::min(bottom, box.bottom()) - std::max(top, box.y), 0);
                for (const auto& run : line.runs)
                    for (const auto& g : run.glyphs) {
                        // Glyphs are kept by their horizontal midpoint, so a glyph may stick out
                        // by up to half its advance.
                        EXPECT_GE(g.x + g.advance / 2, box.x - 1e-6);
                        EXPECT_LE(g.x + g.advance / 2, box.right() + 1e-6);
                    }
            }
            // Lines wholly outside the box are gone.
            EXPECT_LE(laid.lines.size(), static_cast<std::size_t>(std::ceil(45 / m.height())) + 1);
        }
    }
    // Unclipped, the same text runs past the box.
    TextStyle style = arial(12);
    style.clip = false;
    const TextLayout free = layouter.layout(text, style, Rect{50, 60, 120, 45});
    // Without clipping the same box reports no overflow, although the last baseline lies below the
    // box bottom at 105.
    EXPECT_FALSE(free.overflowed);
    EXPECT_GT(free.lines.back().baseline, 60 + 45);
}

// The line needs 14.52 + 2 × 2 ≈ 18.5 px, so every height here, even 15, overflows, but the single
// line is kept as long as it reaches into the box.
TEST_F(TextLayouterTest, ShortMemoKeepsItsOnlyLine)
{
    // 10 pt text needs 14.5 px plus gaps; templates often give it less, and the
    // clip shows what fits.
    for (const double height : {15.0, 13.0, 12.0, 9.5, 8.0, 3.0}) {
        SCOPED_TRACE(height);
        const TextLayout laid = layouter.layout("Jumlah", arial(), Rect{0, 100, 80, height});
        ASSERT_EQ(laid.lines.size(), 1u);
        EXPECT_EQ(laid.lines[0].text, "Jumlah");
        EXPECT_TRUE(laid.overflowed);
    }
    // The line begins below the top gap: a box no taller than the gap shows nothing.
    EXPECT_TRUE(layouter.layout("Jumlah", arial(), Rect{0, 100, 80, 2}).lines.empty());
}

// A block of lines taller than its box is placed as the alignment says and cut at the
// box's edges: centred, it shows its middle lines, never nothing.
TEST_F(TextLayouterTest, BlockTallerThanItsBoxKeepsTheLinesItsAlignmentShows)
{
    const TextStyle base = arial();
    const double lineHeight = layouter.lineHeight(base.font);
    struct Case {
        VAlign vAlign;
        double boxLines;  // box height in line heights
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases{
        {VAlign::Center, 1.0, {"one", "two"}},
        {VAlign::Center, 0.6, {"one", "two"}},
        {VAlign::Center, 2.2, {"zero", "one", "two", "three"}},
        {VAlign::Top, 1.0, {"zero"}},
        {VAlign::Top, 0.3, {"zero"}},
        {VAlign::Bottom, 1.0, {"three"}},
        {VAlign::Bottom, 0.3, {"three"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.vAlign)) + " " + std::to_string(c.boxLines));
        TextStyle style = base;
        style.vAlign = c.vAlign;
        style.gapY = 0;
        style.lineSpacing = 0;
        const Rect box{10, 40, 100, c.boxLines * lineHeight};
        const TextLayout laid = layouter.layout("zero\r\none\r\ntwo\r\nthree", style, box);
        EXPECT_EQ(lineTexts(laid), c.shown);
        EXPECT_TRUE(laid.overflowed);
        // lineCount must agree with the lines the layout keeps, clipping included.
        EXPECT_EQ(layouter.lineCount("zero\r\none\r\ntwo\r\nthree", style, box), c.shown.size());
    }
}

TEST_F(TextLayouterTest, RequiredHeightHoldsTheWholeText)
{
    const std::string text =
        "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod "
        "tempor incididunt ut labore et dolore magna aliqua.";
    TextStyle style = arial(9);
    style.lineSpacing = 3;
    const double width = 150;
    // The expected value is n line heights, n − 1 spacings of 3 px and both vertical gaps.
    const double height = layouter.requiredHeight(text, style, width);
    const TextLayout laid = layouter.layout(text, style, Rect{0, 0, width, height});
    EXPECT_FALSE(laid.overflowed);
    const double n = static_cast<double>(laid.lines.size());
    EXPECT_GT(n, 2);
    EXPECT_NEAR(height, n * layouter.lineHeight(style.font) + (n - 1) * 3 + 2 * style.gapY, 1e-6);
    // The clip edge is the box itself: the last line may reach into the bottom gap.
    const TextLayout snug = layouter.layout(text, style, Rect{0, 0, width, height - style.gapY});
    EXPECT_FALSE(snug.overflowed);
    // One px less and the last line's descent sticks out: it stays, to be clipped.
    const TextLayout tight = layouter.layout(text, style, Rect{0, 0, width, height - style.gapY - 1});
    EXPECT_TRUE(tight.overflowed);
    EXPECT_EQ(tight.lines.size(), laid.lines.size());
    // A line reaching a px into the box stays, one wholly below it is dropped.
    const double lineHeight = layouter.lineHeight(style.font);
    // Shortened by a whole line height minus 1 px, the last line still reaches 1 px into the box
    // and stays.
    const TextLayout sliver =
        layouter.layout(text, style, Rect{0, 0, width, height - style.gapY - lineHeight + 1});
    EXPECT_EQ(sliver.lines.size(), laid.lines.size());
    // Shortened by a whole line height, the last line's top lands on the box bottom, so it no
    // longer overlaps and is dropped.
    const TextLayout shorter =
        layouter.layout(text, style, Rect{0, 0, width, height - style.gapY - lineHeight});
    EXPECT_EQ(shorter.lines.size(), laid.lines.size() - 1);
    // Empty text contributes no line, only the two gaps.
    EXPECT_NEAR(layouter.requiredHeight("", style, width), 2 * style.gapY, 1e-9);
}

TEST_F(TextLayouterTest, RequiredWidthKeepsLinesUnbroken)
{
    TextStyle style = arial();
    const char* text = "Jumlah anggaran\r\nTahun";
    // The widest explicit line plus both gaps; no wrapping is applied when measuring.
    const double width = layouter.requiredWidth(text, style);
    EXPECT_NEAR(width, measure("Jumlah anggaran", style) + 2 * style.gapX, 1e-6);
    // Laying out at exactly that width must not add a break, so the measurement and the layout
    // agree on fit at equality.
    const TextLayout laid = layouter.layout(text, style, Rect{0, 0, width, 200});
    EXPECT_EQ(lineTexts(laid), (std::vector<std::string>{"Jumlah anggaran", "Tahun"}));
}

// At 90° the lines run along the box's 200 px height: the frame is swapped to 200 × 30 around the
// same centre. requiredHeight with width 30 is likewise the unbroken text width plus both gaps.
TEST_F(TextLayouterTest, QuarterTurnLaysOutAlongTheBoxHeight)
{
    TextStyle style = arial();
    style.rotation = 90;
    const Rect box{100, 100, 30, 200};  // narrow and tall
    const TextLayout laid = layouter.layout("Rotated heading", style, box);
    ASSERT_EQ(laid.lines.size(), 1u);  // the 200 px side holds the line
    // The frame is 200 wide and 30 high, centred on the box centre (115, 200).
    EXPECT_NEAR(laid.lines[0].left, 115 - 100 + 2, 1e-6);
    // Frame top 200 − 15 = 185, plus gapY 2, plus one ascent.
    EXPECT_NEAR(laid.lines[0].baseline, 200 - 15 + 2 + 1854.0 * 13 / 2048, 1e-6);
    EXPECT_NEAR(layouter.requiredHeight("Rotated heading", style, 30), measure("Rotated heading", style) + 4,
                1e-6);

    // Any other angle keeps the box as it is.
    style.rotation = 45;
    const TextLayout slanted = layouter.layout("Draft", style, box);
    // At 45° the box is used unrotated: left is box x 100 plus the 2 px gap.
    EXPECT_NEAR(slanted.lines[0].left, 102, 1e-6);
    // layoutContent passes the angle and the text on with the result.
    const TextContent content = layouter.layoutContent("Draft", style, box);
    EXPECT_EQ(content.rotation, 45);
    EXPECT_EQ(content.text, "Draft");
}

// With allowHtml, tags are removed and `&lt;` decoded before layout. Each style change starts a
// new run: bold "Bold", the plain space, red text, underlined "u" and the smaller "2".
TEST_F(TextLayouterTest, HtmlTagsStyleRuns)
{
    TextStyle style = arial();
    style.allowHtml = true;
    const TextLayout laid =
        layouter.layout("<b>Bold</b> <font color=\"#FF0000\">red</font> <u>u</u>x<sub>2</sub>a&lt;b", style,
                        Rect{0, 0, 500, 100});
    ASSERT_EQ(laid.lines.size(), 1u);
    EXPECT_EQ(laid.text, "Bold red ux2a<b");
    const auto& runs = laid.lines[0].runs;
    ASSERT_GE(runs.size(), 5u);
    EXPECT_EQ(runs[0].face->postScriptName, "LiberationSans-Bold");
    EXPECT_EQ(runs[0].glyphs.size(), 4u);
    EXPECT_EQ(runs[1].face->postScriptName, "LiberationSans");
    bool sawRed = false, sawUnderline = false, sawSub = false;
    for (const auto& run : runs) {
        if (run.color == Color::rgb(255, 0, 0)) {
            sawRed = true;
            EXPECT_EQ(run.textOf(run.glyphs.front()), "r");
        }
        if (run.underline) {
            sawUnderline = true;
            EXPECT_EQ(run.textOf(run.glyphs.front()), "u");
            EXPECT_GT(run.underlineThickness, 0);
        }
        if (!run.glyphs.empty() && run.textOf(run.glyphs.front()) == "2") {
            sawSub = true;
            EXPECT_LT(run.size, 10);
            // Glyph y grows downward, so a subscript's larger y puts it below the baseline.
            EXPECT_GT(run.glyphs.front().y, laid.lines[0].baseline);
        }
    }
    EXPECT_TRUE(sawRed);
    EXPECT_TRUE(sawUnderline);
    EXPECT_TRUE(sawSub);

    // With allowHtml off, the same markup is laid out as literal characters.
    style.allowHtml = false;
    const TextLayout literal = layouter.layout("<b>x</b>", style, Rect{0, 0, 500, 100});
    EXPECT_EQ(literal.lines[0].text, "<b>x</b>");
}

// Each sample contains characters the named family lacks. All of them must be drawn from other
// faces, with no glyph id 0, the missing-glyph slot in OpenType fonts.
TEST_F(TextLayouterTest, OtherScriptsComeFromFallbackFaces)
{
    struct Sample {
        const char* family;
        const char* text;
    };
    for (const Sample s : {Sample{"Cambria", "Привет мир"}, Sample{"Cambria", "Καλημέρα κόσμε"},
                           Sample{"Arial", "预算年度 2021"}, Sample{"Times New Roman", "日本語のテキスト"}}) {
        SCOPED_TRACE(s.text);
        TextStyle style = arial();
        style.font.family = s.family;
        const TextLayout laid = layouter.layout(s.text, style, Rect{0, 0, 600, 100});
        ASSERT_EQ(laid.lines.size(), 1u);
        EXPECT_EQ(glyphText(laid.lines[0]), s.text);
        const FontFace& primary = fonts.face(s.family, false, false);
        bool fellBack = false;
        for (const auto& run : laid.lines[0].runs) {
            // At least one run must use a face different from the family's primary.
            fellBack = fellBack || *run.face != *primary.ref();
            for (const auto& g : run.glyphs)
                EXPECT_NE(g.id, 0u) << run.textOf(g);  // never the missing-glyph box
        }
        EXPECT_TRUE(fellBack);
    }
}

// Each call must take colour and face from its own style; the earlier requiredHeight call used red
// and regular, the layout uses bold blue.
TEST_F(TextLayouterTest, EachCallSeesItsOwnTextAndStyle)
{
    // Measuring first and laying out next must not leak one call's text or style into
    // the other.
    TextStyle red = arial();
    red.font.color = Color::rgb(255, 0, 0);
    TextStyle boldBlue = arial();
    boldBlue.font.bold = true;
    boldBlue.font.color = Color::rgb(0, 0, 255);
    layouter.requiredHeight("Anggaran", red, 200);
    const TextLayout a = layouter.layout("Anggaran", boldBlue, Rect{0, 0, 200, 50});
    EXPECT_EQ(a.lines[0].runs[0].color, Color::rgb(0, 0, 255));
    EXPECT_EQ(a.lines[0].runs[0].face->postScriptName, "LiberationSans-Bold");
    const TextLayout b = layouter.layout("Realisasi", boldBlue, Rect{0, 0, 200, 50});
    EXPECT_EQ(b.lines[0].text, "Realisasi");
    // At 60 px the two words cannot share a line, so the second layout's own width still drives
    // breaking.
    const TextLayout narrow = layouter.layout("Realisasi anggaran", boldBlue, Rect{0, 0, 60, 50});
    EXPECT_GT(narrow.lines.size(), 1u);
}

TEST_F(TextLayouterTest, IdeographicTextBreaksBetweenCharacters)
{
    TextStyle style = arial();
    style.clip = false;
    const std::string text = "预算年度预算年度预算年度";
    const TextLayout wide = layouter.layout(text, style, Rect{0, 0, 1000, 100});
    ASSERT_EQ(wide.lines.size(), 1u);
    // Assumes all twelve characters share one advance; the box then holds five characters plus
    // gaps and half a pixel.
    const double perChar = wide.lines[0].width / 12;
    const TextLayout laid = layouter.layout(text, style, Rect{0, 0, perChar * 5 + 4 + 0.5, 100});
    // With no spaces, breaks fall between any two characters, giving 5, 5 and 2.
    EXPECT_EQ(lineTexts(laid), (std::vector<std::string>{"预算年度预", "算年度预算", "年度"}));
}

TEST_F(TextLayouterTest, UnderlineAndStrikeoutMetricsFollowTheFont)
{
    TextStyle style = arial(20);
    style.font.underline = true;
    style.font.strikeout = true;
    const TextLayout laid = layouter.layout("Under", style, Rect{0, 0, 300, 100});
    const GlyphRun& run = laid.lines[0].runs[0];
    const FaceMetrics m = fonts.face("Arial", false, false).metrics(pixelSizeOfPoints(20));
    EXPECT_TRUE(run.underline);
    EXPECT_TRUE(run.strikeout);
    EXPECT_NEAR(run.underlinePosition, m.underlinePosition, 1e-9);
    EXPECT_NEAR(run.strikeoutPosition, m.strikeoutPosition, 1e-9);
    // run.size is the pixel size times 0.75, i.e. 20.25 for the 27 px font, not the 20 requested.
    EXPECT_NEAR(run.size, 27 * 0.75, 1e-9);  // 20 pt is a 27 px font

    // A raised run keeps its decorations relative to its own, raised baseline.
    TextStyle html = arial(20);
    html.allowHtml = true;
    // The superscript run uses two-thirds of the pixel size, 18 px, and its decorations must take
    // that size's metrics.
    const TextLayout raised = layouter.layout("<u>x<sup>2</sup></u>", html, Rect{0, 0, 300, 100});
    ASSERT_EQ(raised.lines[0].runs.size(), 2u);
    const GlyphRun& sup = raised.lines[0].runs[1];
    const FaceMetrics small = fonts.face("Arial", false, false).metrics(27 * 2.0 / 3.0);
    // Smaller y is higher on the page: the superscript sits above the line's baseline.
    EXPECT_LT(sup.glyphs[0].y, raised.lines[0].baseline);
    EXPECT_NEAR(sup.underlinePosition, small.underlinePosition, 1e-9);
}

}  // namespace
}  // namespace pt::engine

namespace pt::engine {
namespace {

struct CoverageCase {
    const char* text;
    // True when the test expects the character to appear in the library's report.
    bool uncovered;  // no installed face has the character
};

TEST_F(TextLayouterTest, CharactersNoFaceHasShowAReplacementMarkAndAreReported)
{
    // Empties the report first, so each takeUncovered below sees only the characters of the layout
    // just done.
    fonts.takeUncovered();
    const std::vector<CoverageCase> cases{
        {"\xEE\x80\x80", true},      // U+E000, private use
        {"\xF4\x8F\xBF\xBD", true},  // U+10FFFD, private use plane 16
        {"A", false},
        {"\xEF\xBB\xBF", false},  // byte order mark: shows nothing, wants nothing
    };
    // Each case lays out a single character and checks both its glyph and what the library
    // reported.
    for (const auto& c : cases) {
        const TextLayout laid = layouter.layout(c.text, arial(), Rect{0, 0, 400, 100});
        ASSERT_EQ(laid.lines.size(), 1u) << c.text;
        const auto& runs = laid.lines[0].runs;
        ASSERT_FALSE(runs.empty()) << c.text;
        ASSERT_FALSE(runs[0].glyphs.empty()) << c.text;
        const Glyph& glyph = runs[0].glyphs[0];
        // Even when a replacement mark is drawn, the glyph's text is the original character.
        EXPECT_EQ(runs[0].textOf(glyph), c.text);  // the text keeps the character the mark stands for
        const std::vector<char32_t> reported = fonts.takeUncovered();
        if (c.uncovered) {
            std::size_t pos = 0;
            // The report must hold exactly that code point, once.
            EXPECT_EQ(reported, std::vector<char32_t>{nextCodePoint(c.text, pos)}) << c.text;
            // The replacement is a real, visible glyph with width, not the font's missing-glyph
            // slot.
            EXPECT_NE(glyph.id, 0u) << "a real glyph, not .notdef: " << c.text;
            EXPECT_GT(glyph.advance, 0) << c.text;
        } else {
            // Covered characters, and the byte order mark, are never reported.
            EXPECT_TRUE(reported.empty()) << c.text;
        }
    }
    // Reported once, however often the character comes again.
    layouter.layout("\xEE\x80\x80\xEE\x80\x80", arial(), Rect{0, 0, 400, 100});
    EXPECT_TRUE(fonts.takeUncovered().empty());
}

}  // namespace
}  // namespace pt::engine
