#pragma once
// Turns a text, its style and its box into positioned lines of shaped glyphs, and
// measures texts for stretching and auto-width objects. Shaping is HarfBuzz's; the
// line box is the font's ascent plus descent at 96 dpi, lines `lineSpacing` px apart.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/prepared/prepared_report.h"
#include "engine/text/break_cache.h"
#include "engine/text/font_library.h"
#include "engine/text/text_boundaries.h"
#include "engine/text/text_style.h"
#include "engine/text/word_shapes.h"

namespace pt::engine {

struct TextLayout {
    std::string text;  // the displayed text (tags removed), lines joined by "\n"
    // In page px. When clipped, only lines reaching into the box and glyphs at least
    // half inside it are here; what still sticks out is cut by the exporter's clip.
    std::vector<TextLine> lines;
    double textWidth = 0;     // widest line, px
    double textHeight = 0;    // all lines with the spacing between them, px
    bool overflowed = false;  // some text reaches outside the box
};

class TextLayouter {
public:
    // Texts broken recently are kept for reuse: enough for the memos of a few bands.
    static constexpr std::size_t kCachedBreaks = 256;

    explicit TextLayouter(FontLibrary& fonts, std::size_t cachedBreaks = kCachedBreaks)
        : fonts_(fonts),
          cache_(std::make_shared<BreakCache>(cachedBreaks)),
          boundaries_(std::make_shared<BoundaryFinder>()),
          words_(std::make_shared<WordShapes>())
    {
    }

    // Lays out `text` in `box` (page px). For a rotation of 90 or 270 degrees the lines
    // run along the box's height: the text is laid out in a frame of the box's size
    // with width and height swapped, centred on the box. Positions are always in the
    // unrotated frame; the exporter turns them about the box centre by the rotation.
    TextLayout layout(std::string_view text, const TextStyle& style, const Rect& box) const;

    // The same, as an item's content with the style's fields copied over.
    TextContent layoutContent(std::string_view text, const TextStyle& style, const Rect& box) const;

    // How many lines `layout` gives, without placing their glyphs.
    std::size_t lineCount(std::string_view text, const TextStyle& style, const Rect& box) const;

    // The box height (gaps included) the text needs when the box is `boxWidth` wide.
    double requiredHeight(std::string_view text, const TextStyle& style, double boxWidth) const;

    // The box width (gaps included) the text needs on unwrapped lines (AutoWidth).
    double requiredWidth(std::string_view text, const TextStyle& style) const;

    // Height of one line box of the font (ascent + descent), without line spacing.
    double lineHeight(const FontSpec& font) const;

    FontLibrary& fonts() const { return fonts_; }

private:
    std::shared_ptr<const BrokenText> broken(std::string_view text, const TextStyle& style, double available,
                                             bool wrap) const;

    FontLibrary& fonts_;
    // Measuring a text and then laying it out at the same width is the common pair of
    // calls: the second one reuses the first one's shaped lines.
    std::shared_ptr<BreakCache> cache_;
    std::shared_ptr<BoundaryFinder> boundaries_;
    // Texts differ from row to row, their words much less.
    std::shared_ptr<WordShapes> words_;
};

}  // namespace pt::engine
