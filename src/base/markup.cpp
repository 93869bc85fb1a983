/*
 * Escapes UTF-8 text for XML. Runs of printable ASCII that need no escape are copied whole, and
 * every other code point is decoded and then escaped, replaced or dropped one at a time.
 */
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

void appendEscapedXml(std::string& out, std::string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Printable ASCII that needs no escape goes over in one piece.
        std::size_t plain = pos;
        while (plain < text.size()) {
            const auto b = static_cast<unsigned char>(text[plain]);
            // Bytes of 0x7F and above include every UTF-8 lead and continuation byte, so any
            // non-ASCII sequence leaves the fast path and is decoded.
            if (b < 0x20 || b >= 0x7F || b == '&' || b == '<' || b == '>' || b == '"' || b == '\'')
                break;
            ++plain;
        }
        out.append(text, pos, plain - pos);
        pos = plain;
        // Stops here when the text ends in a plain run, so nextCodePoint is never called at the
        // end of the text.
        if (pos == text.size())
            break;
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
}

std::string escapeXml(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 16);
    appendEscapedXml(out, text);
    return out;
}

}  // namespace pt
