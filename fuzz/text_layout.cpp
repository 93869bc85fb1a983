// Text layout with random styles and widths over text from every script the fonts
// cover: the first bytes pick the style and the box, the rest becomes the text, either
// as raw bytes (damaged UTF-8 included) or as code points drawn from a table of script
// ranges so that mixed-script, right-to-left and mark-heavy text is common.

#include "engine/text/text_layouter.h"
#include "fuzz_input.h"

#include "base/encoding.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using namespace pt::engine;

struct Range {
    char32_t first, last;
};

// Scripts and the characters that steer line breaking and shaping.
constexpr std::array kRanges{
    Range{0x20, 0x7E},         // ASCII
    Range{0x09, 0x0D},         // tab and line ends
    Range{0xA0, 0xFF},         // Latin-1, no-break space, soft hyphen
    Range{0x100, 0x24F},       // Latin extended
    Range{0x300, 0x36F},       // combining marks
    Range{0x370, 0x3FF},       // Greek
    Range{0x400, 0x4FF},       // Cyrillic
    Range{0x590, 0x5FF},       // Hebrew
    Range{0x600, 0x6FF},       // Arabic
    Range{0x900, 0x97F},       // Devanagari
    Range{0x980, 0x9FF},       // Bengali
    Range{0xE00, 0xE7F},       // Thai
    Range{0x10A0, 0x10FF},     // Georgian
    Range{0x1100, 0x11FF},     // Hangul jamo
    Range{0x1E00, 0x1EFF},     // Latin with diacritics (Vietnamese)
    Range{0x2000, 0x206F},     // spaces, joiners, direction marks, dashes
    Range{0x20A0, 0x20CF},     // currency signs
    Range{0x3000, 0x30FF},     // CJK punctuation, kana
    Range{0x4E00, 0x9FFF},     // CJK ideographs
    Range{0xAC00, 0xD7A3},     // Hangul syllables
    Range{0xFB50, 0xFDFF},     // Arabic presentation forms
    Range{0xFE00, 0xFE0F},     // variation selectors
    Range{0xFFF0, 0xFFFF},     // specials
    Range{0x1F300, 0x1F6FF},   // pictographs
    Range{0x10000, 0x10FFFF},  // anything else outside the BMP
};

constexpr std::array kFamilies{"Arial", "Times New Roman", "Courier New", "Tahoma", "Noto Sans",
                               "",      "No Such Family"};

std::string scriptText(pt::fuzz::FuzzInput& input)
{
    std::string text;
    while (!input.empty()) {
        const Range range = kRanges[input.byte() % kRanges.size()];
        const char32_t span = range.last - range.first + 1;
        const char32_t cp = range.first + (static_cast<char32_t>(input.u16()) << 8 | input.byte()) % span;
        if (cp < 0xD800 || cp > 0xDFFF)
            pt::appendUtf8(text, cp);
    }
    return text;
}

TextStyle styleFrom(pt::fuzz::FuzzInput& input)
{
    TextStyle style;
    const std::uint8_t flags = input.byte();
    style.font.family = kFamilies[input.byte() % kFamilies.size()];
    style.font.size = 1 + input.byte() % 72;
    style.font.bold = flags & 1;
    style.font.italic = flags & 2;
    style.font.underline = flags & 4;
    style.wordWrap = flags & 8;
    style.wordBreak = flags & 16;
    style.allowHtml = flags & 32;
    style.clip = flags & 64;
    const std::uint8_t align = input.byte();
    style.hAlign = static_cast<HAlign>(align % 4);
    style.vAlign = static_cast<VAlign>(align / 4 % 3);
    style.rotation = (align & 0x80) ? 90.0 * (input.byte() % 4) : 0;
    style.charSpacing = input.byte() % 8;
    style.paragraphGap = input.byte() % 32;
    style.lineSpacing = input.byte() % 16;
    return style;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static FontLibrary fonts;
    const TextLayouter layouter(fonts);

    pt::fuzz::FuzzInput input(data, size);
    const TextStyle style = styleFrom(input);
    const Rect box{0, 0, static_cast<double>(input.u16() % 1200), static_cast<double>(input.u16() % 1200)};
    const bool rawBytes = input.byte() & 1;
    const std::string text = rawBytes ? std::string(input.rest()) : scriptText(input);

    layouter.requiredWidth(text, style);
    layouter.requiredHeight(text, style, box.w);
    layouter.layout(text, style, box);
    return 0;
}
