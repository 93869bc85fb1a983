#pragma once
// A text shaped and broken into lines at one width: what measuring a text and placing
// it both start from, so one result serves both.

#include <string>
#include <string_view>
#include <vector>

#include "engine/text/font_library.h"
#include "engine/text/line_breaker.h"
#include "engine/text/shaped_text.h"
#include "engine/text/text_boundaries.h"
#include "engine/text/text_style.h"
#include "engine/text/word_shapes.h"

namespace pt::engine {

struct BrokenText {
    std::vector<ShapedParagraph> paragraphs;
    std::vector<LineSpan> lines;
    std::string displayText;
    FaceMetrics metrics;  // of the object's font
    double pixelSize = 0;
    double charSpacing = 0;  // px after every cluster
};

// Shapes `text` in `style` and breaks it into lines at most `available` px wide (one
// line per paragraph without `wrap`). `words`, when given, keeps shaped words for reuse.
BrokenText breakIntoLines(FontLibrary& fonts, BoundaryFinder& boundaries, std::string_view text,
                          const TextStyle& style, double available, bool wrap, WordShapes* words = nullptr);

}  // namespace pt::engine
