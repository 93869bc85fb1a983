#pragma once
// Shapes a paragraph with HarfBuzz: splits it into runs of one style and one face, with a
// fallback face for characters the style's font lacks, and groups the glyphs into
// clusters that never split a user-perceived character.

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/text/font_library.h"
#include "engine/text/shaped_text.h"
#include "engine/text/styled_text.h"
#include "engine/text/text_boundaries.h"
#include "engine/text/text_style.h"
#include "engine/text/word_shapes.h"

struct hb_buffer_t;

namespace pt::engine {

class TextShaper {
public:
    // With `words`, plain text is shaped a word at a time and its words are kept there
    // (the glyphs are the same); without, every run is shaped whole.
    TextShaper(FontLibrary& fonts, const TextStyle& style, WordShapes* words = nullptr);

    // The paragraph styled.text[begin, end), whose boundaries are `bounds`. Clusters come
    // with their widths and space flags; where lines may break is left to line breaking.
    ShapedParagraph shape(const StyledText& styled, std::size_t begin, std::size_t end,
                          const TextBoundaries& bounds);

private:
    struct BufferDeleter {
        void operator()(hb_buffer_t* buffer) const;
    };

    const FontFace& primaryFace(bool bold, bool italic);
    // The style of `text` when it is printable ASCII in one style that its primary face
    // covers whole (most texts of a report); null otherwise.
    const CharStyle* singleAsciiRun(const StyledText& styled, std::string_view text);
    RunFont runFont(const FontFace& face, const CharStyle& cs) const;
    void shapeItem(ShapedParagraph& para, std::size_t begin, std::size_t end, std::size_t run,
                   char32_t replacement);
    void buildClusters(ShapedParagraph& para, const TextBoundaries& bounds);

    FontLibrary& fonts_;
    const TextStyle& style_;
    double pixelSize_;
    double ascent_ = 0;
    WordShapes* words_;
    std::vector<std::uint32_t> clusterOfGlyph_;
    std::vector<GlyphUnits> units_;
    std::array<const FontFace*, 4> primaries_{};             // by bold and italic
    std::unique_ptr<hb_buffer_t, BufferDeleter> ownBuffer_;  // when there are no kept words
    hb_buffer_t* buffer_;
};

}  // namespace pt::engine
