#pragma once
// A text with per-range character styles: what the layouter shapes. Plain text gets
// one range; with AllowHTMLTags the simple tags set bold, italic, underline,
// strike-out, sub- and superscript and colour.

#include <string>
#include <string_view>
#include <vector>

#include "engine/prepared/prepared_report.h"

namespace pt::engine {

struct CharStyle {
    bool bold = false, italic = false, underline = false, strikeout = false;
    bool subscript = false, superscript = false;
    Color color;
    friend bool operator==(const CharStyle&, const CharStyle&) = default;
};

struct StyledRange {
    std::size_t begin = 0, end = 0;  // byte offsets into StyledText::text
    CharStyle style;
};

struct StyledText {
    std::string text;                 // tags removed, entities decoded
    std::vector<StyledRange> ranges;  // cover text in order, without gaps
    const CharStyle& styleAt(std::size_t offset) const;
};

CharStyle baseStyle(const FontSpec& font);

StyledText plainText(std::string_view text, const FontSpec& font);

// Reads <b> <i> <u> <s> <sub> <sup> <font color=...> and their closing tags, <br>, and
// the entities &lt; &gt; &amp; &quot; &nbsp;. Anything else stays as written.
StyledText parseHtmlTags(std::string_view text, const FontSpec& font);

// "#RRGGBB", "#RGB" or a basic colour name ("red", "clRed"); false when unknown.
bool parseHtmlColor(std::string_view value, Color& color);

}  // namespace pt::engine
