#include "engine/text/text_shaper.h"

#include <hb.h>

#include <algorithm>

#include "base/encoding.h"

namespace pt::engine {

namespace {

// Sub- and superscripts are drawn at two thirds of the size, shifted off the baseline.
constexpr double kScriptScale = 2.0 / 3.0;
constexpr double kSuperscriptRise = 1.0 / 3.0;  // of the line's ascent
constexpr double kSubscriptDrop = 1.0 / 5.0;

// Characters that show nothing: controls, and format characters (byte order mark,
// zero-width space and joiners, direction marks, word joiner...). They never call for a
// fallback face nor for a replacement mark.
bool invisible(char32_t cp)
{
    return cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp == 0x00AD || cp == 0x034F || cp == 0x061C ||
           cp == 0x180E || (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x202A && cp <= 0x202E) ||
           (cp >= 0x2060 && cp <= 0x206F) || (cp >= 0xFE00 && cp <= 0xFE0F) || cp == 0xFEFF ||
           (cp >= 0xFFF0 && cp <= 0xFFFB) || (cp >= 0xE0000 && cp <= 0xE0FFF);
}

constexpr char32_t kReplacementCharacter = 0xFFFD;

}  // namespace

void TextShaper::BufferDeleter::operator()(hb_buffer_t* buffer) const { hb_buffer_destroy(buffer); }

TextShaper::TextShaper(FontLibrary& fonts, const TextStyle& style, WordShapes* words)
    : fonts_(fonts),
      style_(style),
      pixelSize_(pixelSizeOfPoints(style.font.size)),
      words_(words),
      ownBuffer_(words ? nullptr : hb_buffer_create()),
      buffer_(words ? words->buffer() : ownBuffer_.get())
{
    ascent_ = fonts_.face(style.font.family, style.font.bold, style.font.italic).metrics(pixelSize_).ascent;
}

ShapedParagraph TextShaper::shape(const StyledText& styled, std::size_t begin, std::size_t end,
                                  const TextBoundaries& bounds)
{
    ShapedParagraph para;
    para.text = styled.text.substr(begin, end - begin);
    // Itemize into runs of one style and one face.
    struct Item {
        std::size_t begin, end, run;
        char32_t replacement;  // drawn for each character no installed face has; 0: none
    };
    std::vector<Item> items;
    std::size_t pos = 0;
    std::size_t characters = 0;
    if (const auto* single = singleAsciiRun(styled, para.text)) {
        // What the loop below would find for it, without asking per character: one
        // style, one face that has every character.
        para.runs.push_back(runFont(primaryFace(single->bold, single->italic), *single));
        items.push_back({0, para.text.size(), 0, 0});
        characters = pos = para.text.size();
    }
    while (pos < para.text.size()) {
        const std::size_t start = pos;
        const char32_t cp = nextCodePoint(para.text, pos);
        ++characters;
        const CharStyle& cs = styled.styleAt(begin + start);
        // Spaces, and marks joined to the character before them, stay in its face
        // when it has them.
        const bool joined = !items.empty() && !bounds.graphemeStart[start] &&
                            para.runs[items.back().run].face->hasCodePoint(cp);
        const bool keepFace = !items.empty() && (isBreakingSpace(cp) || cp < 0x20 || joined) &&
                              para.runs[items.back().run].style == cs;
        const FontFace* face = nullptr;
        char32_t replacement = 0;
        if (keepFace) {
            face = para.runs[items.back().run].face;
        } else {
            const FontFace& primary = primaryFace(cs.bold, cs.italic);
            face = primary.hasCodePoint(cp) || invisible(cp)
                       ? &primary
                       : &fonts_.faceFor(primary, cp, cs.bold, cs.italic);
            if (!face->hasCodePoint(cp) && !invisible(cp)) {
                // No installed face has it: a visible mark instead of nothing (the
                // .notdef box is not to be shown), and the character stays in the text.
                face = &fonts_.faceFor(primary, kReplacementCharacter, cs.bold, cs.italic);
                replacement = face->hasCodePoint(kReplacementCharacter) ? kReplacementCharacter : U'?';
            }
        }
        if (!items.empty() && para.runs[items.back().run].face == face &&
            para.runs[items.back().run].style == cs && items.back().replacement == replacement) {
            items.back().end = pos;
            continue;
        }
        para.runs.push_back(runFont(*face, cs));
        items.push_back({start, pos, para.runs.size() - 1, replacement});
    }

    para.glyphs.reserve(characters);
    clusterOfGlyph_.reserve(characters);
    for (const Item& item : items)
        shapeItem(para, item.begin, item.end, item.run, item.replacement);
    buildClusters(para, bounds);
    return para;
}

const CharStyle* TextShaper::singleAsciiRun(const StyledText& styled, std::string_view text)
{
    if (styled.ranges.size() > 1 || text.empty())
        return nullptr;
    const CharStyle& style = styled.styleAt(0);
    const FontFace& face = primaryFace(style.bold, style.italic);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F || !face.hasCodePoint(byte))
            return nullptr;
    }
    return &style;
}

const FontFace& TextShaper::primaryFace(bool bold, bool italic)
{
    const FontFace*& face = primaries_[(bold ? 2 : 0) + (italic ? 1 : 0)];
    if (!face)
        face = &fonts_.face(style_.font.family, bold, italic);
    return *face;
}

RunFont TextShaper::runFont(const FontFace& face, const CharStyle& cs) const
{
    RunFont run;
    run.face = &face;
    run.style = cs;
    run.pixelSize = pixelSize_;
    if (cs.subscript || cs.superscript) {
        run.pixelSize = pixelSize_ * kScriptScale;
        run.baselineShift = cs.superscript ? ascent_ * kSuperscriptRise : -ascent_ * kSubscriptDrop;
    }
    return run;
}

void TextShaper::shapeItem(ShapedParagraph& para, std::size_t begin, std::size_t end, std::size_t run,
                           char32_t replacement)
{
    const RunFont& font = para.runs[run];
    units_.clear();
    if (replacement != 0) {
        // The mark in place of each character, clustered on the character's bytes.
        hb_buffer_t* buffer = buffer_;
        hb_buffer_clear_contents(buffer);
        hb_buffer_set_cluster_level(buffer, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_CHARACTERS);
        hb_buffer_set_content_type(buffer, HB_BUFFER_CONTENT_TYPE_UNICODE);
        for (std::size_t pos = begin; pos < end;) {
            const std::size_t at = pos;
            nextCodePoint(para.text, pos);
            hb_buffer_add(buffer, replacement, static_cast<unsigned>(at));
        }
        shapeBuffer(buffer, *font.face, units_);
    } else if (!words_ || !words_->shape(*font.face, para.text, begin, end, units_)) {
        shapeWholeRun(buffer_, *font.face, para.text, begin, end, units_);
    }

    const double scale = font.pixelSize / font.face->unitsPerEm();
    for (const GlyphUnits& u : units_) {
        ShapedGlyph g;
        g.id = u.id;
        g.advance = u.xAdvance * scale;
        g.xOffset = u.xOffset * scale;
        g.yOffset = u.yOffset * scale;
        g.run = static_cast<std::uint32_t>(run);
        para.glyphs.push_back(g);
        clusterOfGlyph_.push_back(u.cluster);
    }
}

// Groups the glyphs into the units a line is made of: a unit starts where HarfBuzz
// starts a cluster at a grapheme cluster boundary, so a line never ends inside a
// user-perceived character (a letter and its marks, an emoji sequence) nor inside a
// ligature. Every unit has a glyph and covers the bytes up to the next unit.
void TextShaper::buildClusters(ShapedParagraph& para, const TextBoundaries& bounds)
{
    const auto& glyphs = para.glyphs;
    para.clusters.reserve(glyphs.size());
    for (std::size_t i = 0; i < glyphs.size();) {
        Cluster c;
        c.begin = para.clusters.empty() ? 0 : clusterOfGlyph_[i];
        c.glyphBegin = static_cast<std::uint32_t>(i);
        std::uint32_t last = clusterOfGlyph_[i];
        std::size_t j = i + 1;
        for (; j < glyphs.size(); ++j) {
            const std::uint32_t next = clusterOfGlyph_[j];
            if (next > last && next < para.text.size() && bounds.graphemeStart[next])
                break;
            last = std::max(last, next);
        }
        c.glyphEnd = static_cast<std::uint32_t>(j);
        for (std::size_t k = i; k < j; ++k)
            c.width += glyphs[k].advance;
        para.clusters.push_back(c);
        i = j;
    }
    for (std::size_t k = 0; k < para.clusters.size(); ++k) {
        Cluster& c = para.clusters[k];
        c.end = k + 1 < para.clusters.size() ? para.clusters[k + 1].begin
                                             : static_cast<std::uint32_t>(para.text.size());
        std::size_t p = c.begin;
        c.space = isBreakingSpace(nextCodePoint(para.text, p));
        while (p < c.end)
            if (!isBreakingSpace(nextCodePoint(para.text, p)))
                c.space = false;
        c.width += style_.charSpacing;
    }
    clusterOfGlyph_.clear();
}

}  // namespace pt::engine
