#include "engine/text/text_layouter.h"

#include <hb.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "base/encoding.h"
#include "engine/text/styled_text.h"
#include "engine/text/text_boundaries.h"

namespace pt::engine {

namespace {

constexpr double kEpsilon = 0.01;
// Sub- and superscripts are drawn at two thirds of the size, shifted off the baseline.
constexpr double kScriptScale = 2.0 / 3.0;
constexpr double kSuperscriptRise = 1.0 / 3.0;  // of the line's ascent
constexpr double kSubscriptDrop = 1.0 / 5.0;

double normalizedAngle(double degrees)
{
    double a = std::fmod(degrees, 360.0);
    if (a < 0)
        a += 360.0;
    return a;
}

bool isQuarterTurn(double degrees)
{
    const double a = normalizedAngle(degrees);
    return std::abs(a - 90) < kEpsilon || std::abs(a - 270) < kEpsilon;
}

// The frame the lines are laid out in: the box, or for a quarter turn the box with
// width and height swapped about its centre.
Rect layoutFrame(const Rect& box, double rotation)
{
    if (!isQuarterTurn(rotation))
        return box;
    const double cx = box.x + box.w / 2, cy = box.y + box.h / 2;
    return Rect{cx - box.h / 2, cy - box.w / 2, box.h, box.w};
}

bool isBreakingSpace(char32_t cp)
{
    return cp == U' ' || cp == U'\t' || cp == 0x3000 || (cp >= 0x2000 && cp <= 0x200B && cp != 0x2007);
}

// Scripts written without spaces: a line may break before or after any of these.
bool breaksAroundIdeograph(char32_t cp)
{
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) ||
           (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF) ||
           (cp >= 0x20000 && cp <= 0x3FFFF);
}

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
    std::uint32_t begin = 0, end = 0;        // bytes in the paragraph text
    std::uint32_t glyphBegin = 0, glyphEnd = 0;
    double width = 0;                        // advances plus character spacing
    bool space = false;
    bool breakBefore = false, breakAfter = false;
};

struct ShapedParagraph {
    std::string text;
    std::vector<RunFont> runs;
    std::vector<ShapedGlyph> glyphs;
    std::vector<Cluster> clusters;
};

struct LineSpan {
    std::size_t paragraph = 0;
    std::size_t begin = 0, inkEnd = 0;  // clusters; trailing spaces excluded
    bool first = false, last = false;   // in its paragraph
    double inkWidth = 0;
};

struct BrokenText {
    std::vector<ShapedParagraph> paragraphs;
    std::vector<LineSpan> lines;
    std::string displayText;
    FaceMetrics metrics;  // of the object's font
    double pixelSize = 0;
    double charSpacing = 0;  // px after every cluster
};

struct HbBufferDeleter {
    void operator()(hb_buffer_t* b) const { hb_buffer_destroy(b); }
};

// Paragraphs as a string list reads them: CR LF, LF or CR end a line, and a final
// line break adds no empty line.
std::vector<std::pair<std::size_t, std::size_t>> paragraphRanges(const std::string& text)
{
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    if (text.empty())
        return ranges;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            ranges.emplace_back(start, i);
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < text.size())
        ranges.emplace_back(start, text.size());
    return ranges;
}

class Shaper {
public:
    Shaper(FontLibrary& fonts, BoundaryFinder& boundaries, const TextStyle& style)
        : fonts_(fonts), boundaries_(boundaries), style_(style), pixelSize_(pixelSizeOfPoints(style.font.size))
    {
        ascent_ = fonts_.face(style.font.family, style.font.bold, style.font.italic)
                      .metrics(pixelSize_).ascent;
    }

    ShapedParagraph shape(const StyledText& styled, std::size_t begin, std::size_t end)
    {
        ShapedParagraph para;
        para.text = styled.text.substr(begin, end - begin);
        const TextBoundaries bounds = boundaries_.find(para.text);
        // Itemize into runs of one style and one face.
        struct Item {
            std::size_t begin, end, run;
        };
        std::vector<Item> items;
        std::size_t pos = 0;
        std::size_t characters = 0;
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
            if (keepFace) {
                face = para.runs[items.back().run].face;
            } else {
                const FontFace& primary = primaryFace(cs.bold, cs.italic);
                face = primary.hasCodePoint(cp) ? &primary : &fonts_.faceFor(primary, cp, cs.bold, cs.italic);
            }
            if (!items.empty() && para.runs[items.back().run].face == face &&
                para.runs[items.back().run].style == cs) {
                items.back().end = pos;
                continue;
            }
            para.runs.push_back(runFont(*face, cs));
            items.push_back({start, pos, para.runs.size() - 1});
        }

        para.glyphs.reserve(characters);
        clusterOfGlyph_.reserve(characters);
        for (const Item& item : items)
            shapeItem(para, item.begin, item.end, item.run);
        buildClusters(para, bounds);
        return para;
    }

private:
    const FontFace& primaryFace(bool bold, bool italic)
    {
        const FontFace*& face = primaries_[(bold ? 2 : 0) + (italic ? 1 : 0)];
        if (!face)
            face = &fonts_.face(style_.font.family, bold, italic);
        return *face;
    }

    RunFont runFont(const FontFace& face, const CharStyle& cs) const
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

    void shapeItem(ShapedParagraph& para, std::size_t begin, std::size_t end, std::size_t run)
    {
        const RunFont& font = para.runs[run];
        hb_buffer_clear_contents(buffer_.get());
        hb_buffer_t* buffer = buffer_.get();
        hb_buffer_set_cluster_level(buffer, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_CHARACTERS);
        hb_buffer_add_utf8(buffer, para.text.data(), static_cast<int>(para.text.size()),
                           static_cast<unsigned>(begin), static_cast<int>(end - begin));
        hb_buffer_guess_segment_properties(buffer);
        hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
        // The platform draws text without kerning or ligatures; advances match its own.
        static const hb_feature_t kFeatures[] = {
            {HB_TAG('k', 'e', 'r', 'n'), 0, 0, static_cast<unsigned>(-1)},
            {HB_TAG('l', 'i', 'g', 'a'), 0, 0, static_cast<unsigned>(-1)},
            {HB_TAG('c', 'l', 'i', 'g'), 0, 0, static_cast<unsigned>(-1)},
        };
        hb_shape(font.face->hbFont(), buffer, kFeatures, 3);

        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
        const double scale = font.pixelSize / font.face->unitsPerEm();
        for (unsigned i = 0; i < count; ++i) {
            ShapedGlyph g;
            g.id = infos[i].codepoint;
            g.advance = positions[i].x_advance * scale;
            g.xOffset = positions[i].x_offset * scale;
            g.yOffset = positions[i].y_offset * scale;
            g.run = static_cast<std::uint32_t>(run);
            para.glyphs.push_back(g);
            clusterOfGlyph_.push_back(infos[i].cluster);
        }
    }

    // Groups the glyphs into the units a line is made of: a unit starts where HarfBuzz
    // starts a cluster at a grapheme cluster boundary, so a line never ends inside a
    // user-perceived character (a letter and its marks, an emoji sequence) nor inside a
    // ligature. Every unit has a glyph and covers the bytes up to the next unit.
    void buildClusters(ShapedParagraph& para, const TextBoundaries& bounds)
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
            const char32_t first = nextCodePoint(para.text, p);
            c.space = isBreakingSpace(first);
            while (p < c.end)
                if (!isBreakingSpace(nextCodePoint(para.text, p)))
                    c.space = false;
            c.width += style_.charSpacing;
            c.breakAfter = c.space;
            c.breakBefore = breaksAroundIdeograph(first) || bounds.wordStartWithoutSpace[c.begin];
            if (breaksAroundIdeograph(first))
                c.breakAfter = true;
        }
        // A hyphen inside a word may end a line; a leading minus sign may not.
        for (std::size_t k = 1; k + 1 < para.clusters.size(); ++k) {
            Cluster& c = para.clusters[k];
            if (para.text.compare(c.begin, c.end - c.begin, "-") == 0 && !para.clusters[k - 1].space)
                c.breakAfter = true;
        }
        clusterOfGlyph_.clear();
    }

    FontLibrary& fonts_;
    BoundaryFinder& boundaries_;
    const TextStyle& style_;
    double pixelSize_;
    double ascent_ = 0;
    std::vector<std::uint32_t> clusterOfGlyph_;
    std::array<const FontFace*, 4> primaries_{};  // by bold and italic
    std::unique_ptr<hb_buffer_t, HbBufferDeleter> buffer_{hb_buffer_create()};
};

// Greedy line breaking of one paragraph into lines at most `available` px wide.
void breakParagraph(const ShapedParagraph& para, std::size_t index, const TextStyle& style,
                    double available, bool wrap, std::vector<LineSpan>& lines)
{
    const auto& clusters = para.clusters;
    auto finish = [&](std::size_t begin, std::size_t end, bool first) {
        LineSpan line;
        line.paragraph = index;
        line.begin = begin;
        line.first = first;
        std::size_t inkEnd = end;
        while (inkEnd > begin && clusters[inkEnd - 1].space)
            --inkEnd;
        line.inkEnd = inkEnd;
        for (std::size_t k = begin; k < inkEnd; ++k)
            line.inkWidth += clusters[k].width;
        lines.push_back(line);
    };

    if (clusters.empty()) {
        LineSpan line;
        line.paragraph = index;
        line.first = line.last = true;
        lines.push_back(line);
        return;
    }

    std::size_t start = 0;
    bool first = true;
    while (start < clusters.size()) {
        const double width = available - (first ? style.paragraphGap : 0);
        double used = 0;
        std::size_t lastBreak = start;  // a line may end here (exclusive cluster index)
        std::size_t k = start;
        std::size_t end = clusters.size();
        for (; k < clusters.size(); ++k) {
            const Cluster& c = clusters[k];
            if (wrap && c.breakBefore && k > start)
                lastBreak = k;
            if (wrap && !c.space && k > start && used + c.width > width + kEpsilon) {
                if (style.wordBreak || lastBreak == start)
                    end = k;  // break inside the word
                else
                    end = lastBreak;
                break;
            }
            used += c.width;
            if (c.breakAfter)
                lastBreak = k + 1;
        }
        if (k == clusters.size())
            end = clusters.size();
        // A line holds at least one unit, however narrow the box: the text always moves on.
        end = std::max(end, start + 1);
        finish(start, end, first);
        start = end;
        // Spaces at a soft break belong to neither line.
        while (start < clusters.size() && clusters[start].space && end != clusters.size())
            ++start;
        first = false;
    }
    lines.back().last = true;
}

BrokenText computeBreak(FontLibrary& fonts, BoundaryFinder& boundaries, std::string_view text,
                        const TextStyle& style, double available, bool wrap)
{
    BrokenText out;
    std::string source(text);
    std::replace(source.begin(), source.end(), '\t', ' ');
    const StyledText styled = style.allowHtml ? parseHtmlTags(source, style.font)
                                              : plainText(source, style.font);
    out.pixelSize = pixelSizeOfPoints(style.font.size);
    out.charSpacing = style.charSpacing;
    out.metrics = fonts.face(style.font.family, style.font.bold, style.font.italic).metrics(out.pixelSize);

    Shaper shaper(fonts, boundaries, style);
    for (const auto& [begin, end] : paragraphRanges(styled.text)) {
        out.paragraphs.push_back(shaper.shape(styled, begin, end));
        breakParagraph(out.paragraphs.back(), out.paragraphs.size() - 1, style, available, wrap,
                       out.lines);
        if (out.paragraphs.size() > 1)
            out.displayText += '\n';
        out.displayText += out.paragraphs.back().text;
    }
    return out;
}

double textBlockHeight(const BrokenText& broken, const TextStyle& style)
{
    const auto n = static_cast<double>(broken.lines.size());
    if (n == 0)
        return 0;
    return n * broken.metrics.height() + (n - 1) * style.lineSpacing;
}

double widestLine(const BrokenText& broken, const TextStyle& style)
{
    double widest = 0;
    for (const auto& line : broken.lines)
        widest = std::max(widest, line.inkWidth + (line.first ? style.paragraphGap : 0));
    return widest;
}

// Builds the glyph runs of one line starting at pen position `x` on `baseline`.
TextLine placeLine(const BrokenText& broken, const LineSpan& span, double x, double baseline,
                   double extraPerSpace)
{
    const ShapedParagraph& para = broken.paragraphs[span.paragraph];
    TextLine line;
    line.baseline = baseline;
    line.left = x;
    if (span.inkEnd > span.begin)
        line.text = para.text.substr(para.clusters[span.begin].begin,
                                     para.clusters[span.inkEnd - 1].end - para.clusters[span.begin].begin);
    double pen = x;
    std::size_t currentRun = static_cast<std::size_t>(-1);
    for (std::size_t k = span.begin; k < span.inkEnd; ++k) {
        const Cluster& c = para.clusters[k];
        const double extra = (c.space ? extraPerSpace : 0);
        for (std::size_t gi = c.glyphBegin; gi < c.glyphEnd; ++gi) {
            const ShapedGlyph& sg = para.glyphs[gi];
            const RunFont& font = para.runs[sg.run];
            if (sg.run != currentRun || line.runs.empty()) {
                GlyphRun run;
                run.face = font.face->ref();
                run.size = font.pixelSize / kPxPerPt;
                run.color = font.style.color;
                run.underline = font.style.underline;
                run.strikeout = font.style.strikeout;
                const FaceMetrics m = font.face->metrics(font.pixelSize);
                // Relative to the run's own baseline, the glyphs' y.
                run.underlinePosition = m.underlinePosition;
                run.underlineThickness = m.underlineThickness;
                run.strikeoutPosition = m.strikeoutPosition;
                line.runs.push_back(std::move(run));
                currentRun = sg.run;
            }
            Glyph g;
            g.id = sg.id;
            g.x = pen + sg.xOffset;
            g.y = baseline - sg.yOffset - font.baselineShift;
            g.advance = sg.advance;
            if (gi + 1 == c.glyphEnd)
                g.advance += broken.charSpacing + extra;
            if (gi == c.glyphBegin)
                g.text = para.text.substr(c.begin, c.end - c.begin);
            pen += g.advance;
            line.runs.back().glyphs.push_back(std::move(g));
        }
    }
    line.width = pen - x;
    return line;
}

// Keeps the parts of a line inside the clip frame: glyphs less than half inside it
// horizontally are dropped; the exporter's clip cuts the rest.
bool clipLine(TextLine& line, const Rect& frame)
{
    bool cut = false;
    double left = 0, right = 0;
    bool any = false;
    for (auto& run : line.runs) {
        const std::size_t before = run.glyphs.size();
        std::erase_if(run.glyphs, [&](const Glyph& g) {
            const double middle = g.x + g.advance / 2;
            return middle < frame.x - kEpsilon || middle > frame.right() + kEpsilon;
        });
        cut = cut || run.glyphs.size() < before;
        for (const auto& g : run.glyphs) {
            left = any ? std::min(left, g.x) : g.x;
            right = any ? std::max(right, g.x + g.advance) : g.x + g.advance;
            any = true;
        }
    }
    std::erase_if(line.runs, [](const GlyphRun& r) { return r.glyphs.empty(); });
    if (cut) {
        line.left = any ? left : std::clamp(line.left, frame.x, frame.right());
        line.width = any ? right - left : 0;
    }
    return cut || (any && (left < frame.x - kEpsilon || right > frame.right() + kEpsilon));
}

// Everything in a style that changes how a text breaks into lines.
bool sameBreakInputs(const TextStyle& a, const TextStyle& b)
{
    return a.font.family == b.font.family && a.font.size == b.font.size && a.font.bold == b.font.bold &&
           a.font.italic == b.font.italic && a.font.underline == b.font.underline &&
           a.font.strikeout == b.font.strikeout && a.font.color == b.font.color &&
           a.allowHtml == b.allowHtml && a.wordBreak == b.wordBreak && a.charSpacing == b.charSpacing &&
           a.paragraphGap == b.paragraphGap;
}

}  // namespace

struct TextLayouter::BreakCache {
    std::string text;
    TextStyle style;
    double available = 0;
    bool wrap = false;
    BrokenText broken;
};

namespace {

const BrokenText& breakText(std::shared_ptr<TextLayouter::BreakCache>& cache, FontLibrary& fonts,
                            BoundaryFinder& boundaries, std::string_view text, const TextStyle& style,
                            double available, bool wrap)
{
    if (cache && cache->wrap == wrap && cache->available == available && cache->text == text &&
        sameBreakInputs(cache->style, style))
        return cache->broken;
    auto entry = std::make_shared<TextLayouter::BreakCache>();
    entry->text = std::string(text);
    entry->style = style;
    entry->available = available;
    entry->wrap = wrap;
    entry->broken = computeBreak(fonts, boundaries, text, style, available, wrap);
    cache = std::move(entry);
    return cache->broken;
}

}  // namespace

TextLayout TextLayouter::layout(std::string_view text, const TextStyle& style, const Rect& box) const
{
    const Rect frame = layoutFrame(box, style.rotation);
    const double available = frame.w - 2 * style.gapX;
    const BrokenText& broken = breakText(cache_, fonts_, *boundaries_, text, style, available, style.wordWrap);

    TextLayout result;
    result.text = broken.displayText;
    result.textHeight = textBlockHeight(broken, style);
    result.textWidth = widestLine(broken, style);

    double top = frame.y + style.gapY;
    if (style.vAlign == VAlign::Bottom)
        top = frame.bottom() - style.gapY - result.textHeight;
    else if (style.vAlign == VAlign::Center)
        top = frame.y + (frame.h - result.textHeight) / 2;

    const double lineStep = broken.metrics.height() + style.lineSpacing;
    for (std::size_t i = 0; i < broken.lines.size(); ++i) {
        const LineSpan& span = broken.lines[i];
        const double lineTop = top + static_cast<double>(i) * lineStep;
        const double baseline = lineTop + broken.metrics.ascent;
        if (style.clip) {
            // A line at least half inside the box stays (the exporter's clip cuts what
            // sticks out, as the platform's clipped drawing does); any other is dropped.
            const double lineBottom = lineTop + broken.metrics.height();
            if (lineTop < frame.y - kEpsilon || lineBottom > frame.bottom() + kEpsilon)
                result.overflowed = true;
            const double inside = std::min(lineBottom, frame.bottom()) - std::max(lineTop, frame.y);
            if (inside < broken.metrics.height() / 2 - kEpsilon)
                continue;
        }
        const double indent = span.first ? style.paragraphGap : 0;
        const double inner = available - indent;
        double x = frame.x + style.gapX + indent;
        double extraPerSpace = 0;
        switch (style.hAlign) {
        case HAlign::Left:
            break;
        case HAlign::Right:
            x = frame.right() - style.gapX - span.inkWidth;
            break;
        case HAlign::Center:
            x += (inner - span.inkWidth) / 2;
            break;
        case HAlign::Justify: {
            if (span.last)
                break;
            const ShapedParagraph& para = broken.paragraphs[span.paragraph];
            int spaces = 0;
            for (std::size_t k = span.begin; k < span.inkEnd; ++k)
                spaces += para.clusters[k].space ? 1 : 0;
            if (spaces > 0 && inner > span.inkWidth)
                extraPerSpace = (inner - span.inkWidth) / spaces;
            break;
        }
        }
        TextLine line = placeLine(broken, span, x, baseline, extraPerSpace);
        if (style.clip && clipLine(line, frame))
            result.overflowed = true;
        result.lines.push_back(std::move(line));
    }
    return result;
}

TextContent TextLayouter::layoutContent(std::string_view text, const TextStyle& style,
                                        const Rect& box) const
{
    TextLayout laid = layout(text, style, box);
    TextContent content;
    content.text = std::move(laid.text);
    content.font = style.font;
    content.hAlign = style.hAlign;
    content.vAlign = style.vAlign;
    content.wordWrap = style.wordWrap;
    content.rotation = style.rotation;
    content.clip = style.clip;
    content.gapX = style.gapX;
    content.gapY = style.gapY;
    content.lines = std::move(laid.lines);
    return content;
}

double TextLayouter::requiredHeight(std::string_view text, const TextStyle& style,
                                    double boxWidth) const
{
    if (isQuarterTurn(style.rotation)) {
        // Lines run along the box's height: it must hold the longest line.
        const BrokenText& broken = breakText(cache_, fonts_, *boundaries_, text, style, 0, false);
        return widestLine(broken, style) + 2 * style.gapX;
    }
    const BrokenText& broken = breakText(cache_, fonts_, *boundaries_, text, style, boxWidth - 2 * style.gapX, style.wordWrap);
    return textBlockHeight(broken, style) + 2 * style.gapY;
}

double TextLayouter::requiredWidth(std::string_view text, const TextStyle& style) const
{
    const BrokenText& broken = breakText(cache_, fonts_, *boundaries_, text, style, 0, false);
    if (isQuarterTurn(style.rotation))
        return textBlockHeight(broken, style) + 2 * style.gapY;
    return widestLine(broken, style) + 2 * style.gapX;
}

double TextLayouter::lineHeight(const FontSpec& font) const
{
    return fonts_.face(font.family, font.bold, font.italic).metrics(pixelSizeOfPoints(font.size)).height();
}

}  // namespace pt::engine
