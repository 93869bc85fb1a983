#pragma once
// Breaks shaped paragraphs into lines: marks where a line may end (after a space, around
// ideographs, between the words of scripts written without spaces, after a hyphen inside
// a word) and fills lines greedily up to the available width.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "engine/text/shaped_text.h"
#include "engine/text/text_boundaries.h"
#include "engine/text/text_style.h"

namespace pt::engine {

struct LineSpan {
    std::size_t paragraph = 0;
    std::size_t begin = 0, inkEnd = 0;  // clusters; trailing spaces excluded
    bool first = false, last = false;   // in its paragraph
    double inkWidth = 0;
};

// Paragraphs as a string list reads them: CR LF, LF or CR end a line, and a final
// line break adds no empty line. Byte ranges [begin, end) of `text`.
std::vector<std::pair<std::size_t, std::size_t>> paragraphRanges(const std::string& text);

// Sets the clusters' breakBefore / breakAfter from their characters and the paragraph
// text's boundaries.
void markBreakOpportunities(ShapedParagraph& para, const TextBoundaries& bounds);

// Greedy line breaking of paragraph number `index` into lines at most `available` px
// wide (the first line less the style's paragraph gap), appended to `lines`. Without
// `wrap` a paragraph is one line. A line holds at least one cluster.
void breakParagraph(const ShapedParagraph& para, std::size_t index, const TextStyle& style, double available,
                    bool wrap, std::vector<LineSpan>& lines);

}  // namespace pt::engine
