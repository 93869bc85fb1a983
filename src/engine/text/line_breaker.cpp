/*
 * Breaks text into lines in three steps. paragraphRanges splits the text at line ends,
 * markBreakOpportunities sets each cluster's break flags, and breakParagraph fills lines greedily
 * using those flags and the cluster widths. breakParagraph reads only space, width, breakBefore
 * and breakAfter, so the flags must be set before it runs. Every paragraph gives at least one
 * LineSpan, and the last one is marked last.
 */
#include "engine/text/line_breaker.h"

#include <algorithm>

#include "base/encoding.h"

namespace pt::engine {

namespace {

// Scripts written without spaces: a line may break before or after any of these.
bool breaksAroundIdeograph(char32_t cp)
{
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) ||
           (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF) ||
           (cp >= 0x20000 && cp <= 0x3FFFF);
}

}  // namespace

std::vector<std::pair<std::size_t, std::size_t>> paragraphRanges(const std::string& text)
{
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    // Empty text gives no paragraph at all, not one empty paragraph.
    if (text.empty())
        return ranges;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            // "a\r\nb\n" gives (0,1) and (3,4), and the final LF adds nothing. "a\n\nb" gives
            // (0,1), (2,2) and (3,4), so the empty range keeps the blank line.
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

void markBreakOpportunities(ShapedParagraph& para, const TextBoundaries& bounds)
{
    for (Cluster& c : para.clusters) {
        std::size_t p = c.begin;
        // p is a copy, so reading the first code point leaves the cluster's begin unchanged.
        const char32_t first = nextCodePoint(para.text, p);
        c.breakAfter = c.space;
        // wordStartWithoutSpace is indexed by the byte offset where the cluster starts.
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
}

void breakParagraph(const ShapedParagraph& para, std::size_t index, const TextStyle& style, double available,
                    bool wrap, std::vector<LineSpan>& lines)
{
    const auto& clusters = para.clusters;
    // A line's ink stops before its trailing spaces, so those spaces count neither in inkEnd nor
    // in inkWidth.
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

    // An empty paragraph still gives one line, both first and last, so a blank line takes up its
    // height.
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
        // Only the first line is narrowed by the paragraph gap.
        const double width = available - (first ? style.paragraphGap : 0);
        double used = 0;
        std::size_t lastBreak = start;  // a line may end here (exclusive cluster index)
        std::size_t k = start;
        std::size_t end = clusters.size();
        for (; k < clusters.size(); ++k) {
            const Cluster& c = clusters[k];
            if (wrap && c.breakBefore && k > start)
                lastBreak = k;
            // Spaces and the first cluster of a line never count as overflow, so trailing spaces
            // hang past the width. With width 100, a word of 40, a space of 5 and a word of 70: 45
            // + 70 > 100, so the line ends after the space (end 2).
            if (wrap && !c.space && k > start && used + c.width > width + kTextEpsilon) {
                // With wordBreak set, or with no break point since the line began, the line is cut
                // just before the cluster that overflows.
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
        // The loop reached the end without overflowing, so the rest of the paragraph forms this
        // line.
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
    // This call added at least one line, so back() belongs to this paragraph.
    lines.back().last = true;
}

}  // namespace pt::engine
