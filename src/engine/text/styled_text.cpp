/*
 * Builds StyledText from plain text or from a small HTML-like markup. parseHtmlTags reads the text
 * in one pass: at '<' it tries readTag, at '&' it tries readEntity, and everything else is plain
 * text. Before each tag or entity, the plain text since the last one is appended in the style the
 * nesting counters give. Builder merges neighbouring appends of the same style, so the ranges stay
 * in order and touch each other, which styleAt's binary search depends on. A tag or entity that is
 * not understood stays in the text as written.
 */
#include "engine/text/styled_text.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "base/strings.h"

namespace pt::engine {

namespace {

struct NamedColor {
    const char* name;
    std::uint8_t r, g, b;
};

// The sixteen basic colours, by their HTML names.
constexpr std::array kNamedColors{
    NamedColor{"black", 0, 0, 0},       NamedColor{"maroon", 128, 0, 0},
    NamedColor{"green", 0, 128, 0},     NamedColor{"olive", 128, 128, 0},
    NamedColor{"navy", 0, 0, 128},      NamedColor{"purple", 128, 0, 128},
    NamedColor{"teal", 0, 128, 128},    NamedColor{"gray", 128, 128, 128},
    NamedColor{"grey", 128, 128, 128},  NamedColor{"silver", 192, 192, 192},
    NamedColor{"red", 255, 0, 0},       NamedColor{"lime", 0, 255, 0},
    NamedColor{"yellow", 255, 255, 0},  NamedColor{"blue", 0, 0, 255},
    NamedColor{"fuchsia", 255, 0, 255}, NamedColor{"aqua", 0, 255, 255},
    NamedColor{"white", 255, 255, 255},
};

// -1 marks a character that is not a hex digit; parseHtmlColor rejects the whole value over one
// such character.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Keeps the ranges of a text being built: appends characters in the current style.
class Builder {
public:
    explicit Builder(StyledText& out) : out_(out) {}
    void append(std::string_view chars, const CharStyle& style)
    {
        // An empty append adds no range.
        if (chars.empty())
            return;
        const std::size_t begin = out_.text.size();
        out_.text.append(chars);
        // Appending "ab" and then "cd" in one style gives a single range [0,4).
        if (!out_.ranges.empty() && out_.ranges.back().style == style)
            out_.ranges.back().end = out_.text.size();
        else
            out_.ranges.push_back({begin, out_.text.size(), style});
    }

private:
    StyledText& out_;
};

struct Tag {
    std::string name;  // lower case, without '/'
    bool closing = false;
    std::string color;  // the color attribute of <font>
    std::size_t length = 0;
};

bool readTag(std::string_view text, std::size_t pos, Tag& tag)
{
    // A tag ends before the next '<': each '<' looks no further, so a text full of
    // them is read in one pass.
    const std::size_t close = text.find_first_of("<>", pos + 1);
    if (close == std::string_view::npos || text[close] != '>')
        return false;
    std::string_view body = text.substr(pos + 1, close - pos - 1);
    // A leading '/' makes a closing tag; the name is the run of letters after it.
    tag.closing = !body.empty() && body.front() == '/';
    if (tag.closing)
        body.remove_prefix(1);
    std::size_t nameEnd = 0;
    while (nameEnd < body.size() && std::isalpha(static_cast<unsigned char>(body[nameEnd])))
        ++nameEnd;
    tag.name = toLowerAscii(body.substr(0, nameEnd));
    std::string_view rest = trimView(body.substr(nameEnd));
    // A trailing '/' is allowed, so "<br/>" reads like "<br>".
    if (!rest.empty() && rest.back() == '/')
        rest = trimView(rest.substr(0, rest.size() - 1));
    static constexpr std::array kKnown{"b", "i", "u", "s", "sub", "sup", "font", "br"};
    bool known = false;
    for (const char* k : kKnown)
        known = known || tag.name == k;
    // An unknown name gives false, and the '<' stays in the text.
    if (!known)
        return false;
    // "color" is searched for anywhere after the name, ignoring case; the value follows '=' and
    // runs to the matching quote or to the first whitespace. <font color='#f00'> gives "#f00".
    if (tag.name == "font" && !tag.closing) {
        const std::string lower = toLowerAscii(rest);
        const std::size_t at = lower.find("color");
        if (at != std::string::npos) {
            std::size_t v = rest.find('=', at);
            if (v != std::string_view::npos) {
                std::string_view value = trimView(rest.substr(v + 1));
                if (!value.empty() && (value.front() == '"' || value.front() == '\'')) {
                    const char quote = value.front();
                    const std::size_t end = value.find(quote, 1);
                    value = value.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1);
                } else {
                    std::size_t end = 0;
                    while (end < value.size() && !std::isspace(static_cast<unsigned char>(value[end])))
                        ++end;
                    value = value.substr(0, end);
                }
                tag.color = std::string(value);
            }
        }
    } else if (!rest.empty()) {
        return false;
    }
    // The length covers everything from '<' through '>'.
    tag.length = close - pos + 1;
    return true;
}

bool readEntity(std::string_view text, std::size_t pos, std::string& chars, std::size_t& length)
{
    struct Entity {
        const char* name;
        const char* chars;
    };
    static constexpr std::array kEntities{
        Entity{"&lt;", "<"},    Entity{"&gt;", ">"},          Entity{"&amp;", "&"},
        Entity{"&quot;", "\""}, Entity{"&nbsp;", "\xC2\xA0"},
    };
    for (const auto& e : kEntities) {
        const std::string_view name = e.name;
        // Entity names are matched ignoring case, so "&AMP;" also gives '&'. An unknown entity
        // leaves its '&' in the text.
        if (startsWithIgnoreCase(text.substr(pos), name)) {
            // &nbsp; becomes the two UTF-8 bytes of U+00A0.
            chars = e.chars;
            length = name.size();
            return true;
        }
    }
    return false;
}

}  // namespace

const CharStyle& StyledText::styleAt(std::size_t offset) const
{
    static const CharStyle kDefault;
    // A text with no ranges reads the default style.
    if (ranges.empty())
        return kDefault;
    // The ranges are in order: a search, not a walk, keeps a long tagged text linear.
    const auto it = std::upper_bound(ranges.begin(), ranges.end(), offset,
                                     [](std::size_t at, const StyledRange& r) { return at < r.end; });
    return it == ranges.end() ? ranges.back().style : it->style;
}

CharStyle baseStyle(const FontSpec& font)
{
    CharStyle style;
    style.bold = font.bold;
    style.italic = font.italic;
    style.underline = font.underline;
    style.strikeout = font.strikeout;
    style.color = font.color;
    return style;
}

StyledText plainText(std::string_view text, const FontSpec& font)
{
    StyledText out;
    Builder(out).append(text, baseStyle(font));
    return out;
}

bool parseHtmlColor(std::string_view value, Color& color)
{
    value = trimView(value);
    if (!value.empty() && value.front() == '#') {
        const std::string_view hex = value.substr(1);
        // Every character must be a hex digit, whatever the length, before the length is checked.
        for (char c : hex)
            if (hexValue(c) < 0)
                return false;
        if (hex.size() == 6) {
            color = Color::rgb(static_cast<std::uint8_t>(hexValue(hex[0]) * 16 + hexValue(hex[1])),
                               static_cast<std::uint8_t>(hexValue(hex[2]) * 16 + hexValue(hex[3])),
                               static_cast<std::uint8_t>(hexValue(hex[4]) * 16 + hexValue(hex[5])));
            return true;
        }
        if (hex.size() == 3) {
            // The three-digit form repeats each digit: #f80 gives 15*17 = 255, 8*17 = 136 and 0.
            color = Color::rgb(static_cast<std::uint8_t>(hexValue(hex[0]) * 17),
                               static_cast<std::uint8_t>(hexValue(hex[1]) * 17),
                               static_cast<std::uint8_t>(hexValue(hex[2]) * 17));
            return true;
        }
        return false;
    }
    // A leading "cl", in any case, is dropped before the lookup, so "clRed" matches red.
    if (startsWithIgnoreCase(value, "cl"))
        value.remove_prefix(2);
    for (const auto& named : kNamedColors)
        if (equalsIgnoreCase(value, named.name)) {
            color = Color::rgb(named.r, named.g, named.b);
            return true;
        }
    return false;
}

StyledText parseHtmlTags(std::string_view text, const FontSpec& font)
{
    StyledText out;
    Builder builder(out);
    const CharStyle base = baseStyle(font);
    // The counters count nesting: in <b><b>x</b>y, y is still bold. A closing tag with no open one
    // keeps the counter at 0.
    int bold = 0, italic = 0, underline = 0, strike = 0, sub = 0, sup = 0;
    std::vector<Color> colors;

    auto current = [&] {
        CharStyle s = base;
        // The base style is combined with the tags by OR, so a tag cannot turn off what the font
        // spec sets.
        s.bold = base.bold || bold > 0;
        s.italic = base.italic || italic > 0;
        s.underline = base.underline || underline > 0;
        s.strikeout = base.strikeout || strike > 0;
        s.subscript = sub > 0;
        // When sub and sup are both open, sub wins.
        s.superscript = sup > 0 && sub == 0;
        if (!colors.empty())
            s.color = colors.back();
        return s;
    };
    auto adjust = [](int& counter, bool closing) {
        if (closing)
            counter = counter > 0 ? counter - 1 : 0;
        else
            ++counter;
    };

    std::size_t pos = 0;
    std::size_t plainStart = 0;
    auto flush = [&](std::size_t upTo) {
        // Appends the plain text since the last tag or entity, in the style that applies now.
        builder.append(text.substr(plainStart, upTo - plainStart), current());
    };
    while (pos < text.size()) {
        const char c = text[pos];
        Tag tag;
        std::string chars;
        std::size_t length = 0;
        if (c == '<' && readTag(text, pos, tag)) {
            flush(pos);
            if (tag.name == "b")
                adjust(bold, tag.closing);
            else if (tag.name == "i")
                adjust(italic, tag.closing);
            else if (tag.name == "u")
                adjust(underline, tag.closing);
            else if (tag.name == "s")
                adjust(strike, tag.closing);
            else if (tag.name == "sub")
                adjust(sub, tag.closing);
            else if (tag.name == "sup")
                adjust(sup, tag.closing);
            else if (tag.name == "br")
                builder.append("\n", current());
            else if (tag.name == "font") {
                if (tag.closing) {
                    if (!colors.empty())
                        colors.pop_back();
                } else {
                    // A font tag whose colour cannot be read pushes the inherited colour, because
                    // parseHtmlColor leaves `color` as it is on failure. Its closing tag then pops
                    // a matching entry.
                    Color color = colors.empty() ? base.color : colors.back();
                    parseHtmlColor(tag.color, color);
                    colors.push_back(color);
                }
            }
            pos += tag.length;
            plainStart = pos;
        } else if (c == '&' && readEntity(text, pos, chars, length)) {
            flush(pos);
            builder.append(chars, current());
            pos += length;
            plainStart = pos;
        } else {
            // A plain character only moves the scan on; the next flush appends it.
            ++pos;
        }
    }
    // Appends the plain text left after the last tag or entity.
    flush(text.size());
    return out;
}

}  // namespace pt::engine
