/*
 * Rebuilds the text code point by code point and replaces each line-breaking or hidden character
 * with U+FFFD. Decoding also turns broken bytes into U+FFFD.
 */
#include "base/single_line.h"

#include "base/encoding.h"

namespace pt {

namespace {

bool breaksOrHidesLine(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

}  // namespace

std::string singleLine(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char32_t c = nextCodePoint(text, pos);  // broken bytes come back as U+FFFD
        appendUtf8(out, breaksOrHidesLine(c) ? char32_t(0xFFFD) : c);
    }
    return out;
}

}  // namespace pt
