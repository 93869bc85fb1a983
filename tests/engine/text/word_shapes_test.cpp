/*
 * Checks that shaping text word by word through a WordShapes store gives the same glyphs, clusters
 * and run faces as shaping each run whole, and that the store counts and bounds the words it
 * keeps. Each comparison breaks a text twice through breakIntoLines: once with the fixture's
 * WordShapes and once with nullptr in its place. Both results are flattened into a ShapeSummary
 * and compared field by field. The fixture's FontLibrary, BoundaryFinder and WordShapes live for a
 * whole test, so words shaped by one call are found by later calls in that test, and the counting
 * test relies on that order.
 */
#include "engine/text/word_shapes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/text/broken_text.h"
#include "engine/text/text_boundaries.h"

namespace pt::engine {
namespace {

// Sets only family, size, bold and whether markup is read; every other field keeps TextStyle's
// defaults.
TextStyle styleOf(const char* family, double size, bool bold = false, bool html = false)
{
    TextStyle style;
    style.font.family = family;
    style.font.size = size;
    style.font.bold = bold;
    style.allowHtml = html;
    return style;
}

// Everything of a shaped text that placing its lines reads.
struct ShapeSummary {
    std::vector<ShapedGlyph> glyphs;
    std::vector<Cluster> clusters;
    std::vector<const FontFace*> faces;
};

// Concatenates the glyphs and clusters of all paragraphs in order, and takes one face per run, so
// a text of several paragraphs compares as one sequence; indices inside each cluster stay as their
// paragraph stored them.
ShapeSummary summarize(const BrokenText& broken)
{
    ShapeSummary s;
    for (const auto& para : broken.paragraphs) {
        s.glyphs.insert(s.glyphs.end(), para.glyphs.begin(), para.glyphs.end());
        s.clusters.insert(s.clusters.end(), para.clusters.begin(), para.clusters.end());
        for (const auto& run : para.runs)
            s.faces.push_back(run.face);
    }
    return s;
}

class WordShapesTest : public ::testing::Test {
protected:
    ShapeSummary withWords(std::string_view text, const TextStyle& style)
    {
        // Uses the fixture's store, so words kept by earlier calls in the same test are reused
        // here.
        return summarize(breakIntoLines(fonts, boundaries, text, style, 200, true, &words));
    }
    ShapeSummary whole(std::string_view text, const TextStyle& style)
    {
        // The reference: the same break with no word store, so every run is shaped whole.
        return summarize(breakIntoLines(fonts, boundaries, text, style, 200, true, nullptr));
    }
    void expectSameShape(std::string_view text, const TextStyle& style)
    {
        // Names text, family and size in any failure, since the tests loop over many combinations.
        SCOPED_TRACE(std::string(text) + " in " + style.font.family + " " + std::to_string(style.font.size));
        const ShapeSummary expected = whole(text, style);
        // Twice: once shaping the words, once finding them kept.
        for (int round = 0; round < 2; ++round) {
            const ShapeSummary got = withWords(text, style);
            // ASSERT ends the round on a count mismatch, so the loop below never indexes past the
            // end of expected.
            ASSERT_EQ(got.glyphs.size(), expected.glyphs.size());
            for (std::size_t i = 0; i < got.glyphs.size(); ++i) {
                EXPECT_EQ(got.glyphs[i].id, expected.glyphs[i].id) << "glyph " << i;
                EXPECT_EQ(got.glyphs[i].advance, expected.glyphs[i].advance) << "glyph " << i;
                EXPECT_EQ(got.glyphs[i].xOffset, expected.glyphs[i].xOffset) << "glyph " << i;
                EXPECT_EQ(got.glyphs[i].yOffset, expected.glyphs[i].yOffset) << "glyph " << i;
                // The run index must match too, so a word's glyphs are attributed to the same
                // styled run.
                EXPECT_EQ(got.glyphs[i].run, expected.glyphs[i].run) << "glyph " << i;
            }
            ASSERT_EQ(got.clusters.size(), expected.clusters.size());
            for (std::size_t i = 0; i < got.clusters.size(); ++i) {
                EXPECT_EQ(got.clusters[i].begin, expected.clusters[i].begin) << "cluster " << i;
                EXPECT_EQ(got.clusters[i].glyphBegin, expected.clusters[i].glyphBegin) << "cluster " << i;
                EXPECT_EQ(got.clusters[i].glyphEnd, expected.clusters[i].glyphEnd) << "cluster " << i;
                EXPECT_EQ(got.clusters[i].width, expected.clusters[i].width) << "cluster " << i;
            }
            // Compares pointers, so both paths must pick the very same FontFace object from the
            // library, not just an equal one.
            EXPECT_EQ(got.faces, expected.faces);
        }
    }

    FontLibrary fonts;
    BoundaryFinder boundaries;
    WordShapes words;
};

// Texts of every kind a report shows, and some that must keep whole-run shaping: other
// scripts (right-to-left, complex, without spaces), marks, characters past ASCII.
const char* const kTexts[] = {
    "Belanja Alat Tulis Kantor",
    "1.234.567",
    "Rp 12.500,00 (dua belas ribu lima ratus)",
    "5.2.02.01.01.0024",
    "AV Ta To WA  Yo  LT",    // kerning pairs on both sides of spaces
    "office fifty affluent",  // ligatures, which the platform does not draw
    "  leading and trailing  ",
    "x",
    "Café crème brûlée",
    "e\u0301 x\u0301 a",
    "\u0645\u0631\u062d\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645",
    "\u0928\u092e\u0938\u094d\u0924\u0947 \u0926\u0941\u0928\u093f\u092f\u093e",
    "\u0e2a\u0e27\u0e31\u0e2a\u0e14\u0e35\u0e0a\u0e32\u0e27\u0e42\u0e25\u0e01 abc",
    "\u6f22\u5b57 and Latin",
    "line one\nline two two\r\nthree",
};

struct FaceCase {
    const char* family;
    bool bold;
};

const FaceCase kFaces[] = {
    {"Arial", false}, {"Arial", true}, {"Times New Roman", false}, {"Calibri", false}, {"DejaVu Sans", false},
};

TEST_F(WordShapesTest, GlyphsAreThoseOfWholeRunShaping)
{
    // Five faces, two sizes and fifteen texts give 150 comparisons, each shaping with words twice.
    for (const FaceCase& face : kFaces)
        for (const double size : {8.0, 13.0})
            for (const char* text : kTexts)
                expectSameShape(text, styleOf(face.family, size, face.bold));
}

TEST_F(WordShapesTest, StyledRunsKeepTheirGlyphs)
{
    // Markup is read here, so tags split each text into runs of other styles, and word shaping
    // must match inside every run.
    for (const char* text : {"<b>Jumlah</b> 1.250 <i>unit</i>", "a<sub>2</sub> b<sup>3</sup>  c",
                             "<font color=\"red\">Merah</font> dan biru"})
        expectSameShape(text, styleOf("Arial", 10, false, true));
}

TEST_F(WordShapesTest, WordsAreShapedOnceWhileKept)
{
    const TextStyle style = styleOf("Arial", 10);
    withWords("Belanja Alat Tulis Kantor", style);
    const std::size_t shaped = words.wordsShaped();
    // The four distinct words of the text are each shaped once.
    EXPECT_EQ(shaped, 4u);
    // The same words in another text and another size: found, not shaped again.
    withWords("Kantor Alat Belanja", styleOf("Arial", 14));
    EXPECT_EQ(words.wordsShaped(), shaped);
    // Kantor, Alat and Belanja are found even at size 14 instead of 10, so a kept word does not
    // depend on the size.
    EXPECT_EQ(words.wordsFound(), 3u);
    // Digits and punctuation no lookup of the face touches need no word at all.
    withWords("1.234.567", style);
    EXPECT_EQ(words.wordsShaped(), shaped);
}

TEST_F(WordShapesTest, KeepsABoundedNumberOfWords)
{
    // A store bounded by its constructor argument to two words.
    WordShapes few(2);
    const FontFace& face = fonts.face("Arial", false, false);
    std::vector<GlyphUnits> out;
    for (const char* word : {"satu", "dua", "tiga", "empat", "lima"})
        ASSERT_TRUE(few.shape(face, word, 0, std::string_view(word).size(), out));
    // All five words are new, so every one is shaped: 5.
    EXPECT_EQ(few.wordsShaped(), 5u);
    // "satu" went with the oldest half; "lima" is still kept.
    few.shape(face, "satu", 0, 4, out);
    EXPECT_EQ(few.wordsShaped(), 6u);
    few.shape(face, "lima", 0, 4, out);
    EXPECT_EQ(few.wordsShaped(), 6u);
}

TEST_F(WordShapesTest, OnlyFacesWhoseLookupsStopAtSpacesAreTakenApart)
{
    // Liberation Sans (for Arial) applies no lookup to its space; Carlito (for Calibri)
    // has a contextual substitution that reads the space around it.
    EXPECT_TRUE(words.shapesWordsApart(fonts.face("Arial", false, false), true));
    EXPECT_FALSE(words.shapesWordsApart(fonts.face("Calibri", false, false), true));
}

TEST_F(WordShapesTest, TextPastAsciiIsLeftToWholeRunShaping)
{
    const FontFace& face = fonts.face("Arial", false, false);
    std::vector<GlyphUnits> out;
    for (std::string_view text : {"Caf\u00e9", "tab\there", "\u0645\u0631\u062d\u0628\u0627"}) {
        // A false return tells the caller to shape the run whole; a tab is refused although it is
        // ASCII. Nothing may be appended on refusal, or the caller would get stray glyphs.
        EXPECT_FALSE(words.shape(face, text, 0, text.size(), out)) << text;
        EXPECT_TRUE(out.empty());
    }
}

TEST_F(WordShapesTest, ClustersAreOffsetsIntoTheWholeText)
{
    const FontFace& face = fonts.face("Arial", false, false);
    const std::string text = "ab cd";
    std::vector<GlyphUnits> got, expected;
    // Shapes bytes 1 to 5, that is "b cd": four glyphs, one each for b, the space, c and d. Their
    // clusters are offsets into the whole text, so they run 1 to 4 and do not start at 0.
    ASSERT_TRUE(words.shape(face, text, 1, text.size(), got));
    // The reference shapes the same range with the store's own buffer, so only the word path
    // differs.
    shapeWholeRun(words.buffer(), face, text, 1, text.size(), expected);
    EXPECT_EQ(got, expected);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got.front().cluster, 1u);
    EXPECT_EQ(got.back().cluster, 4u);
}

}  // namespace
}  // namespace pt::engine
