#pragma once
// Places broken lines: where each line starts by the alignment, how much justification
// widens its spaces, the glyph runs with their positions, and the clipping of glyphs
// that fall outside the frame.

#include "engine/prepared/prepared_report.h"
#include "engine/text/line_breaker.h"
#include "engine/text/shaped_text.h"
#include "engine/text/text_style.h"

namespace pt::engine {

struct LinePosition {
    double x = 0;              // pen position of the line's first glyph, px
    double extraPerSpace = 0;  // added to each space's advance (justified lines)
};

// The start of `span` (a line of `para`) in `frame` by the style's horizontal alignment
// and gaps; `available` is the frame's width less both gaps. A justified line widens its
// spaces to fill the width, except a paragraph's last line.
LinePosition alignLine(const ShapedParagraph& para, const LineSpan& span, const TextStyle& style,
                       const Rect& frame, double available);

// The glyph runs of line `span` from pen position `x` on `baseline`; `charSpacing` px
// follow every cluster.
TextLine placeLine(const ShapedParagraph& para, const LineSpan& span, double charSpacing,
                   const LinePosition& position, double baseline);

// Keeps the parts of a line inside the clip frame: glyphs less than half inside it
// horizontally are dropped; the exporter's clip cuts the rest. True when the line
// reaches outside the frame.
bool clipLine(TextLine& line, const Rect& frame);

}  // namespace pt::engine
