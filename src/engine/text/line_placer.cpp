/*
 * Turns LineSpans into positioned TextLines. For each line, alignLine finds the starting x and the
 * justification extra. placeLine then moves a pen along the span's clusters and glyphs, starting a
 * new GlyphRun whenever the shaped run changes. clipLine drops the glyphs whose middle lies
 * outside the frame and works out the line's extent again.
 */
#include "engine/text/line_placer.h"

#include <algorithm>

namespace pt::engine {

LinePosition alignLine(const ShapedParagraph& para, const LineSpan& span, const TextStyle& style,
                       const Rect& frame, double available)
{
    // Only a paragraph's first line is indented.
    const double indent = span.first ? style.paragraphGap : 0;
    const double inner = available - indent;
    LinePosition position;
    position.x = frame.x + style.gapX + indent;
    switch (style.hAlign) {
    case HAlign::Left: break;
    // Right alignment ignores the indent: with a frame from 0 to 200, gapX 5 and ink 50, x = 145.
    case HAlign::Right: position.x = frame.right() - style.gapX - span.inkWidth; break;
    // Centering works within the inner width: with inner 100 and ink 60, the line moves right by
    // 20.
    case HAlign::Center: position.x += (inner - span.inkWidth) / 2; break;
    case HAlign::Justify: {
        // The last line of a paragraph keeps its left start and gets no extra space.
        if (span.last)
            break;
        int spaces = 0;
        for (std::size_t k = span.begin; k < span.inkEnd; ++k)
            spaces += para.clusters[k].space ? 1 : 0;
        // A line without spaces, or already as wide as the inner width, gets no extra.
        if (spaces > 0 && inner > span.inkWidth)
            position.extraPerSpace = (inner - span.inkWidth) / spaces;
        break;
    }
    }
    return position;
}

TextLine placeLine(const ShapedParagraph& para, const LineSpan& span, double charSpacing,
                   const LinePosition& position, double baseline)
{
    const double x = position.x;
    const double extraPerSpace = position.extraPerSpace;
    TextLine line;
    line.baseline = baseline;
    line.left = x;
    // The text runs from the first cluster to the last inked one, trailing spaces excluded; an
    // empty span leaves it empty.
    if (span.inkEnd > span.begin)
        line.text = para.text.substr(para.clusters[span.begin].begin,
                                     para.clusters[span.inkEnd - 1].end - para.clusters[span.begin].begin);
    double pen = x;
    // The sentinel matches no run index, so the first glyph always opens a GlyphRun.
    std::size_t currentRun = static_cast<std::size_t>(-1);
    for (std::size_t k = span.begin; k < span.inkEnd; ++k) {
        const Cluster& c = para.clusters[k];
        const double extra = (c.space ? extraPerSpace : 0);
        for (std::size_t gi = c.glyphBegin; gi < c.glyphEnd; ++gi) {
            const ShapedGlyph& sg = para.glyphs[gi];
            const RunFont& font = para.runs[sg.run];
            // A run that comes back after another run opens a new GlyphRun, because GlyphRuns
            // follow the order of the glyphs.
            if (sg.run != currentRun || line.runs.empty()) {
                GlyphRun run;
                run.face = font.face->ref();
                // The size is converted from pixels to points.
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
            // y grows downward here: the positive-up offset and baseline shift are subtracted from
            // the baseline.
            g.y = baseline - sg.yOffset - font.baselineShift;
            g.advance = sg.advance;
            // Character spacing and the justification extra go on a cluster's last glyph only, so
            // a cluster of several glyphs widens once.
            if (gi + 1 == c.glyphEnd)
                g.advance += charSpacing + extra;
            pen += g.advance;
            // Only the cluster's first glyph carries its text.
            line.runs.back().add(g, gi == c.glyphBegin
                                        ? std::string_view(para.text).substr(c.begin, c.end - c.begin)
                                        : std::string_view());
        }
    }
    // The width includes the spacing after the last cluster.
    line.width = pen - x;
    return line;
}

bool clipLine(TextLine& line, const Rect& frame)
{
    bool cut = false;
    double left = 0, right = 0;
    bool any = false;
    for (auto& run : line.runs) {
        const std::size_t before = run.glyphs.size();
        // A glyph stays when its middle is within the frame: with a frame from 0 to 100, a glyph
        // at 95 with advance 12 has its middle at 101 and is dropped.
        std::erase_if(run.glyphs, [&](const Glyph& g) {
            const double middle = g.x + g.advance / 2;
            return middle < frame.x - kTextEpsilon || middle > frame.right() + kTextEpsilon;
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
        // When every glyph is dropped, the left edge is held inside the frame and the width
        // becomes 0.
        line.left = any ? left : std::clamp(line.left, frame.x, frame.right());
        line.width = any ? right - left : 0;
    }
    // True when glyphs were dropped, or when the kept ones still reach past an edge of the frame.
    return cut || (any && (left < frame.x - kTextEpsilon || right > frame.right() + kTextEpsilon));
}

}  // namespace pt::engine
