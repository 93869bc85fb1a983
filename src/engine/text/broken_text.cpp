/*
 * Builds a BrokenText by turning tabs into spaces and parsing the text as HTML-tagged or plain.
 * Then, for each paragraph, it finds text boundaries, shapes, marks break opportunities and breaks
 * into lines. The pixel size and face metrics come from the style's own font. displayText joins
 * the paragraphs' texts with a newline between each pair.
 */
#include "engine/text/broken_text.h"

#include <algorithm>

#include "engine/text/styled_text.h"
#include "engine/text/text_shaper.h"

namespace pt::engine {

BrokenText breakIntoLines(FontLibrary& fonts, BoundaryFinder& boundaries, std::string_view text,
                          const TextStyle& style, double available, bool wrap, WordShapes* words)
{
    BrokenText out;
    std::string source(text);
    std::replace(source.begin(), source.end(), '\t', ' ');
    const StyledText styled =
        style.allowHtml ? parseHtmlTags(source, style.font) : plainText(source, style.font);
    out.pixelSize = pixelSizeOfPoints(style.font.size);
    out.charSpacing = style.charSpacing;
    out.metrics = fonts.face(style.font.family, style.font.bold, style.font.italic).metrics(out.pixelSize);

    TextShaper shaper(fonts, style, words);
    for (const auto& [begin, end] : paragraphRanges(styled.text)) {
        const TextBoundaries bounds =
            boundaries.find(std::string_view(styled.text).substr(begin, end - begin));
        out.paragraphs.push_back(shaper.shape(styled, begin, end, bounds));
        markBreakOpportunities(out.paragraphs.back(), bounds);
        // Lines of every paragraph go into the same out.lines, and each call gets the index of the
        // paragraph just pushed.
        breakParagraph(out.paragraphs.back(), out.paragraphs.size() - 1, style, available, wrap, out.lines);
        if (out.paragraphs.size() > 1)
            out.displayText += '\n';
        out.displayText += out.paragraphs.back().text;
    }
    return out;
}

}  // namespace pt::engine
