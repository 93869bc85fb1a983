// The layouter puts the parts together: the text and its tags into styled paragraphs,
// each shaped (text_shaper), broken into lines (line_breaker) and placed
// (line_placer) in the frame the rotation gives; recent breaks are cached.

#include "engine/text/text_layouter.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/text/break_cache.h"
#include "engine/text/broken_text.h"
#include "engine/text/line_breaker.h"
#include "engine/text/line_placer.h"
#include "engine/text/shaped_text.h"
#include "engine/text/styled_text.h"
#include "engine/text/text_boundaries.h"
#include "engine/text/text_shaper.h"

namespace pt::engine {

namespace {

// fmod keeps the sign of `degrees`, so negative angles are moved up: -90 gives -90 + 360 = 270,
// and 450 gives 90.
double normalizedAngle(double degrees)
{
    double a = std::fmod(degrees, 360.0);
    if (a < 0)
        a += 360.0;
    return a;
}

// True only within kTextEpsilon of 90 or 270 after normalising, so -90 and 450 count as quarter
// turns while 180 does not.
bool isQuarterTurn(double degrees)
{
    const double a = normalizedAngle(degrees);
    return std::abs(a - 90) < kTextEpsilon || std::abs(a - 270) < kTextEpsilon;
}

// The frame the lines are laid out in: the box, or for a quarter turn the box with
// width and height swapped about its centre.
Rect layoutFrame(const Rect& box, double rotation)
{
    // Example: box x 10, y 20, w 100, h 40 has centre (60, 40), giving the frame x 40, y -10, w
    // 40, h 100.
    if (!isQuarterTurn(rotation))
        return box;
    const double cx = box.x + box.w / 2, cy = box.y + box.h / 2;
    return Rect{cx - box.h / 2, cy - box.w / 2, box.h, box.w};
}

// n line boxes and n - 1 spacings between them: 3 lines of height 15 with lineSpacing 2 give 49;
// no lines give 0.
double textBlockHeight(const BrokenText& broken, const TextStyle& style)
{
    const auto n = static_cast<double>(broken.lines.size());
    if (n == 0)
        return 0;
    return n * broken.metrics.height() + (n - 1) * style.lineSpacing;
}

// A paragraph's first line counts paragraphGap in its width, so an indented first line can be the
// widest.
double widestLine(const BrokenText& broken, const TextStyle& style)
{
    double widest = 0;
    for (const auto& line : broken.lines)
        widest = std::max(widest, line.inkWidth + (line.first ? style.paragraphGap : 0));
    return widest;
}

// Where the first line's box begins by the vertical alignment.
double firstLineTop(const Rect& frame, const TextStyle& style, double textHeight)
{
    // Bottom keeps gapY below the block, Center ignores gapY and splits the leftover height, which
    // is negative when the block is taller than the frame.
    if (style.vAlign == VAlign::Bottom)
        return frame.bottom() - style.gapY - textHeight;
    if (style.vAlign == VAlign::Center)
        return frame.y + (frame.h - textHeight) / 2;
    return frame.y + style.gapY;
}

// A clipped line with any part inside the box stays, the exporter's clip cutting what
// sticks out: a centred block taller than its box shows its middle, not nothing.
bool lineStays(double lineTop, double lineHeight, const Rect& frame)
{
    // The overlap of the line with the frame: frame y 0 to 50 and a line from 45 to 60 overlap by
    // 5, so the line stays.
    const double inside = std::min(lineTop + lineHeight, frame.bottom()) - std::max(lineTop, frame.y);
    return inside > kTextEpsilon;
}

}  // namespace

TextLayout TextLayouter::layout(std::string_view text, const TextStyle& style, const Rect& box) const
{
    // The available width takes gapX off both sides; the BrokenText is held through the shared_ptr
    // so the cache can drop its entry while this layout still reads it.
    const Rect frame = layoutFrame(box, style.rotation);
    const double available = frame.w - 2 * style.gapX;
    const std::shared_ptr<const BrokenText> held = broken(text, style, available, style.wordWrap);
    const BrokenText& broken = *held;

    TextLayout result;
    result.text = broken.displayText;
    result.textHeight = textBlockHeight(broken, style);
    result.textWidth = widestLine(broken, style);

    const double top = firstLineTop(frame, style, result.textHeight);
    const double lineStep = broken.metrics.height() + style.lineSpacing;
    for (std::size_t i = 0; i < broken.lines.size(); ++i) {
        const LineSpan& span = broken.lines[i];
        // Line positions come from the index i, so a skipped line still leaves its slot and the
        // lines after it keep their places.
        const double lineTop = top + static_cast<double>(i) * lineStep;
        const double baseline = lineTop + broken.metrics.ascent;
        // overflowed is set for any line reaching outside the frame, even one that stays; only
        // lines with no overlap at all are skipped.
        if (style.clip) {
            const double lineBottom = lineTop + broken.metrics.height();
            if (lineTop < frame.y - kTextEpsilon || lineBottom > frame.bottom() + kTextEpsilon)
                result.overflowed = true;
            if (!lineStays(lineTop, broken.metrics.height(), frame))
                continue;
        }
        const ShapedParagraph& para = broken.paragraphs[span.paragraph];
        const LinePosition position = alignLine(para, span, style, frame, available);
        TextLine line = placeLine(para, span, broken.charSpacing, position, baseline);
        // clipLine can drop glyphs of a line that stays; its true result also marks the layout as
        // overflowed.
        if (style.clip && clipLine(line, frame))
            result.overflowed = true;
        result.lines.push_back(std::move(line));
    }
    return result;
}

// Repeats layout's line test without aligning or placing glyphs, so both give the same count for
// the same text, style and box; without clipping every broken line counts.
std::size_t TextLayouter::lineCount(std::string_view text, const TextStyle& style, const Rect& box) const
{
    const Rect frame = layoutFrame(box, style.rotation);
    const std::shared_ptr<const BrokenText> broken =
        this->broken(text, style, frame.w - 2 * style.gapX, style.wordWrap);
    if (!style.clip)
        return broken->lines.size();
    const double top = firstLineTop(frame, style, textBlockHeight(*broken, style));
    const double lineStep = broken->metrics.height() + style.lineSpacing;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < broken->lines.size(); ++i)
        if (lineStays(top + static_cast<double>(i) * lineStep, broken->metrics.height(), frame))
            ++kept;
    return kept;
}

// Only the text, the lines and the style's fields are carried over; textWidth, textHeight and
// overflowed are left behind.
TextContent TextLayouter::layoutContent(std::string_view text, const TextStyle& style, const Rect& box) const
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

double TextLayouter::requiredHeight(std::string_view text, const TextStyle& style, double boxWidth) const
{
    // After a quarter turn the frame's width is the box's height, so the needed height is the
    // longest unwrapped line plus gapX on both ends.
    if (isQuarterTurn(style.rotation)) {
        // Lines run along the box's height: it must hold the longest line.
        const std::shared_ptr<const BrokenText> broken = this->broken(text, style, 0, false);
        return widestLine(*broken, style) + 2 * style.gapX;
    }
    const std::shared_ptr<const BrokenText> broken =
        this->broken(text, style, boxWidth - 2 * style.gapX, style.wordWrap);
    return textBlockHeight(*broken, style) + 2 * style.gapY;
}

// Breaks without wrapping, so each paragraph is one line; for a quarter turn the block's height
// runs across the box and gapY applies.
double TextLayouter::requiredWidth(std::string_view text, const TextStyle& style) const
{
    const std::shared_ptr<const BrokenText> broken = this->broken(text, style, 0, false);
    if (isQuarterTurn(style.rotation))
        return textBlockHeight(*broken, style) + 2 * style.gapY;
    return widestLine(*broken, style) + 2 * style.gapX;
}

// Cached by text, style, available width and wrap; the lambda breaks the text only when no entry
// matches.
std::shared_ptr<const BrokenText> TextLayouter::broken(std::string_view text, const TextStyle& style,
                                                       double available, bool wrap) const
{
    return cache_->get(BreakRequest(text, style, available, wrap), [&] {
        return breakIntoLines(fonts_, *boundaries_, text, style, available, wrap, words_.get());
    });
}

// Uses the style's own face at the point size converted to px, without fallback faces or
// lineSpacing.
double TextLayouter::lineHeight(const FontSpec& font) const
{
    return fonts_.face(font.family, font.bold, font.italic).metrics(pixelSizeOfPoints(font.size)).height();
}

}  // namespace pt::engine
