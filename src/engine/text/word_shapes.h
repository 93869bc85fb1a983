#pragma once
// Shapes printable ASCII text a word at a time and keeps the words: report texts repeat
// their words (units, descriptions, amounts) far more than their whole texts. A word's
// glyphs are those of the whole text only where shaping cannot reach across a space, so
// a face and script are first checked with HarfBuzz: no lookup the shaping applies may
// read, skip or write the space glyph, and none may pick random alternates. Characters
// whose glyphs no lookup touches at all take their nominal glyph and advance straight
// from the font. Anything else is left to whole-run shaping.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/text/font_library.h"

struct hb_buffer_t;

namespace pt::engine {

// One glyph as HarfBuzz gives it, in font units; `cluster` is a byte offset.
struct GlyphUnits {
    std::uint32_t id = 0;
    std::uint32_t cluster = 0;
    std::int32_t xAdvance = 0, xOffset = 0, yOffset = 0;
    friend bool operator==(const GlyphUnits&, const GlyphUnits&) = default;
};

// Shapes what `buffer` holds with the platform's features, left to right in the script
// HarfBuzz guesses, and appends its glyphs to `out`.
void shapeBuffer(hb_buffer_t* buffer, const FontFace& face, std::vector<GlyphUnits>& out);

// Shapes `text[begin, end)` (a run of one face) as a whole with HarfBuzz, the rest of
// `text` as context, left to right with the script HarfBuzz guesses: what every other
// path must match. Appends to `out` with clusters as offsets into `text`.
void shapeWholeRun(hb_buffer_t* buffer, const FontFace& face, std::string_view text, std::size_t begin,
                   std::size_t end, std::vector<GlyphUnits>& out);

class WordShapes {
public:
    // Words kept per face and script before the older half is dropped.
    static constexpr std::size_t kWordsKept = 4096;

    explicit WordShapes(std::size_t wordsKept = kWordsKept);
    ~WordShapes();
    WordShapes(const WordShapes&) = delete;
    WordShapes& operator=(const WordShapes&) = delete;

    // The glyphs of `text[begin, end)` in `face`, the same as shapeWholeRun gives, built
    // from words; false (and `out` unchanged) when this text must be shaped whole.
    bool shape(const FontFace& face, std::string_view text, std::size_t begin, std::size_t end,
               std::vector<GlyphUnits>& out);

    // Whether words of `face` may be shaped apart: in Latin script, or in none (digits,
    // punctuation and spaces alone).
    bool shapesWordsApart(const FontFace& face, bool latin);

    // A buffer for whole-run shaping, kept between texts.
    hb_buffer_t* buffer() const;

    // How many words were shaped by HarfBuzz and how many were found kept.
    std::size_t wordsShaped() const { return shaped_; }
    std::size_t wordsFound() const { return found_; }

private:
    struct Profile;
    struct BufferDeleter {
        void operator()(hb_buffer_t* buffer) const;
    };

    Profile& profile(const FontFace& face, bool latin);
    void appendWord(Profile& profile, std::string_view word, std::size_t offset,
                    std::vector<GlyphUnits>& out);

    std::size_t wordsKept_;
    std::vector<std::unique_ptr<Profile>> profiles_;
    std::unique_ptr<hb_buffer_t, BufferDeleter> buffer_;
    std::size_t shaped_ = 0, found_ = 0;
};

}  // namespace pt::engine
