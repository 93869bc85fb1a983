#pragma once
// A paragraph as shaping leaves it and line breaking and placing read it: its runs of one
// face and style, one glyph per shaped glyph, and the clusters a line is made of.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/text/font_library.h"
#include "engine/text/styled_text.h"

namespace pt::engine {

// Widths and positions closer than this (px) are taken as equal.
constexpr double kTextEpsilon = kLayoutEpsilon;

struct RunFont {
    const FontFace* face = nullptr;
    double pixelSize = 0;
    double baselineShift = 0;  // px, positive up
    CharStyle style;
};

// A paragraph keeps one glyph and about one cluster per character until its lines are
// placed: both stay small (32 bytes each) so that a long text costs tens of bytes a
// character, not hundreds. Offsets are 32-bit as HarfBuzz's clusters are.
struct ShapedGlyph {
    std::uint32_t id = 0;
    std::uint32_t run = 0;
    double advance = 0, xOffset = 0, yOffset = 0;  // px
};

struct Cluster {
    std::uint32_t begin = 0, end = 0;  // bytes in the paragraph text
    std::uint32_t glyphBegin = 0, glyphEnd = 0;
    double width = 0;  // advances plus character spacing
    bool space = false;
    bool breakBefore = false, breakAfter = false;
};

struct ShapedParagraph {
    std::string text;
    std::vector<RunFont> runs;
    std::vector<ShapedGlyph> glyphs;
    std::vector<Cluster> clusters;
};

// A space a line may break at (not the no-break ones, nor the figure space).
inline bool isBreakingSpace(char32_t cp)
{
    return cp == U' ' || cp == U'\t' || cp == 0x3000 || (cp >= 0x2000 && cp <= 0x200B && cp != 0x2007);
}

}  // namespace pt::engine
