#include "base/markup.h"

#include "base/encoding.h"

namespace pt {

namespace {

bool isDroppedControl(char32_t c)
{
    if (c == '\t' || c == '\n' || c == '\r')
        return false;
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

}  // namespace

std::string escapeXml(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 16);
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char32_t c = nextCodePoint(text, pos);  // broken bytes come back as U+FFFD
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        case 0xFFFE:
        case 0xFFFF: appendUtf8(out, 0xFFFD); break;
        default:
            if (!isDroppedControl(c))
                appendUtf8(out, c);
        }
    }
    return out;
}

}  // namespace pt
