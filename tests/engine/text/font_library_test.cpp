#include "engine/text/font_library.h"

#include <gtest/gtest.h>

#include <string>

namespace pt::engine {
namespace {

class FontLibraryTest : public ::testing::Test {
protected:
    FontLibrary fonts;
};

struct SubstituteCase {
    const char* family;
    bool bold, italic;
    const char* postScriptName;
};

// The face chosen for the Windows families is the metric-compatible stand-in, in the
// asked-for style.
TEST_F(FontLibraryTest, WindowsFamiliesGetTheirStandIns)
{
    const SubstituteCase cases[] = {
        {"Arial", false, false, "LiberationSans"},
        {"arial", true, false, "LiberationSans-Bold"},
        {"Arial", false, true, "LiberationSans-Italic"},
        {"Arial", true, true, "LiberationSans-BoldItalic"},
        {"Times New Roman", false, false, "LiberationSerif"},
        {"Times New Roman", true, false, "LiberationSerif-Bold"},
        {"Courier New", false, false, "LiberationMono"},
        {"Calibri", false, false, "Carlito"},
        {"Calibri", true, false, "Carlito-Bold"},
        {"Calibri Light", false, false, "Carlito"},
        {"Cambria", false, false, "Caladea-Regular"},
        {"Arial Narrow", false, false, "LiberationSansNarrow"},
        {"Arial Narrow", true, false, "LiberationSansNarrow-Bold"},
        {"Microsoft Sans Serif", false, false, "LiberationSans"},
        {"Tahoma", false, false, "DejaVuSansCondensed"},
        {"Verdana", false, false, "DejaVuSans"},
        {"Verdana", true, false, "DejaVuSans-Bold"},
        {"Consolas", false, false, "DejaVuSansMono"},
        {"Bookman Old Style", false, false, "LiberationSerif"},
        {"\xE5\xAE\x8B\xE4\xBD\x93", false, false, "NotoSansCJKsc-Regular"},  // SimSun
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.family) + (c.bold ? " bold" : "") + (c.italic ? " italic" : ""));
        const FontFace& face = fonts.face(c.family, c.bold, c.italic);
        EXPECT_EQ(face.ref()->postScriptName, c.postScriptName);
        EXPECT_FALSE(face.ref()->syntheticBold);
        EXPECT_FALSE(face.ref()->syntheticItalic);
    }
}

TEST(FontSubstitutes, NamesAreMatchedWithoutCaseOrVerticalPrefix)
{
    EXPECT_EQ(FontLibrary::substituteFamily("arial narrow"), "Liberation Sans Narrow");
    EXPECT_EQ(FontLibrary::substituteFamily(" Times New Roman "), "Liberation Serif");
    EXPECT_EQ(FontLibrary::substituteFamily("@Arial"), "Liberation Sans");
    EXPECT_EQ(FontLibrary::substituteFamily("Liberation Sans"), "Liberation Sans");
    // A family with no entry comes back unchanged rather than empty, so callers can still search
    // for it by its own name.
    EXPECT_EQ(FontLibrary::substituteFamily("Some Foundry Face"), "Some Foundry Face");
}

TEST_F(FontLibraryTest, UnknownFamilyStillGetsAFace)
{
    // Even with no match by name the library picks some face with a file, and that face covers
    // plain Latin letters.
    const FontFace& face = fonts.face("No Such Family 123", false, false);
    EXPECT_FALSE(face.ref()->file.empty());
    EXPECT_TRUE(face.hasCodePoint(U'A'));
}

TEST_F(FontLibraryTest, MissingStyleIsSynthesised)
{
    // The CJK family has no italic face: the upright one is slanted when drawn.
    const FontFace& face = fonts.face("Noto Sans CJK SC", false, true);
    // Only the missing slant is synthesised; bold was not asked for, so no emboldening is flagged.
    EXPECT_TRUE(face.ref()->syntheticItalic);
    EXPECT_FALSE(face.ref()->syntheticBold);
}

TEST_F(FontLibraryTest, FacesAreSharedPerLibrary)
{
    const FontFace& a = fonts.face("Arial", false, false);
    const FontFace& b = fonts.face("ARIAL", false, false);
    const FontFace& c = fonts.face("Liberation Sans", false, false);
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(&a, &c);
    EXPECT_EQ(a.ref().get(), c.ref().get());
}

struct FallbackCase {
    const char* script;
    char32_t cp;
};

// Caladea (for Cambria) covers none of these: each comes from a face that has it.
TEST_F(FontLibraryTest, FallbackFacesCoverOtherScripts)
{
    const FontFace& primary = fonts.face("Cambria", false, false);
    const FallbackCase cases[] = {
        {"Cyrillic", U'\u0416'},
        {"Greek", U'\u03B1'},
        {"CJK", U'\u6F22'},
        {"Hiragana", U'\u3042'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // Guards the premise: if the primary face ever covered the character, the fallback check
        // below would pass without testing anything.
        ASSERT_FALSE(primary.hasCodePoint(c.cp));
        const FontFace& fallback = fonts.faceFor(primary, c.cp, false, false);
        EXPECT_NE(&fallback, &primary);
        EXPECT_TRUE(fallback.hasCodePoint(c.cp));
    }
    // A character the primary face has stays with it.
    EXPECT_EQ(&fonts.faceFor(primary, U'a', false, false), &primary);
}

TEST_F(FontLibraryTest, LiberationSansMetricsMatchTheWindowsLineBox)
{
    // Liberation Sans: 2048 units per em, Windows ascent 1854, descent 434.
    const FontFace& face = fonts.face("Arial", false, false);
    EXPECT_EQ(face.unitsPerEm(), 2048);
    const FaceMetrics m = face.metrics(13);
    // Metrics scale linearly from font units to pixels: at 13 px the ascent is 1854 × 13 / 2048 ≈
    // 11.77 and the descent 434 × 13 / 2048 ≈ 2.75.
    EXPECT_NEAR(m.ascent, 1854.0 * 13 / 2048, 1e-9);
    EXPECT_NEAR(m.descent, 434.0 * 13 / 2048, 1e-9);
    EXPECT_GT(m.underlinePosition, 0);
    EXPECT_GT(m.strikeoutPosition, 0);
    EXPECT_LT(m.strikeoutPosition, m.ascent);
}

TEST(PixelSizeOfPoints, RoundsToWholePixels)
{
    // The expected values fit a factor of 4/3 (96 per 72) with rounding to nearest: 8 pt gives
    // 10.67 and rounds up to 11, while 9.75 pt and 7.5 pt give exact whole pixels.
    EXPECT_EQ(pixelSizeOfPoints(10), 13);    // 13.33
    EXPECT_EQ(pixelSizeOfPoints(9.75), 13);  // a Height of -13
    EXPECT_EQ(pixelSizeOfPoints(8), 11);     // 10.67
    EXPECT_EQ(pixelSizeOfPoints(128), 171);  // 170.67
    EXPECT_EQ(pixelSizeOfPoints(7.5), 10);
}

}  // namespace
}  // namespace pt::engine
