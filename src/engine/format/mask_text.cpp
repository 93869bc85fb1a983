/*
 * Formats a value by an edit mask: splitMask separates the picture from the literal flag and the
 * blank, characters cuts the value into UTF-8 characters, and one pass over the picture builds the
 * output. The index next into those characters is the shared cursor: each placeholder takes the
 * character it points at, shifted to the active case, while a literal is written and, when
 * literals are saved, also consumes an equal value character.
 */
#include "engine/format/mask_text.h"

#include <vector>

#include "base/encoding.h"
#include "base/strings.h"

namespace pt::engine {

namespace {

struct MaskFields {
    // A view into the mask given to splitMask, valid only while that text lives.
    std::string_view picture;
    bool saveLiterals = true;
    std::string blank = " ";
};

// The picture ends at the first unescaped ';'; the fields after it are the literal
// flag and the blank character.
MaskFields splitMask(std::string_view mask)
{
    MaskFields fields;
    std::size_t end = 0;
    while (end < mask.size() && mask[end] != ';')
        end += mask[end] == '\\' && end + 1 < mask.size() ? 2 : 1;
    fields.picture = mask.substr(0, end);
    if (end >= mask.size())
        return fields;
    std::string_view rest = mask.substr(end + 1);
    const auto next = rest.find(';');
    const std::string_view flag = rest.substr(0, next);
    // An empty flag keeps the default; any flag other than "0" means literals are saved.
    if (!flag.empty())
        fields.saveLiterals = flag != "0";
    if (next != std::string_view::npos && next + 1 < rest.size())
        fields.blank = std::string(rest.substr(next + 1));
    return fields;
}

std::vector<std::string> characters(std::string_view text)
{
    std::vector<std::string> result;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        nextCodePoint(text, pos);
        // A byte that nextCodePoint does not step over is taken alone, so the loop always
        // advances.
        if (pos == start)
            ++pos;
        result.emplace_back(text.substr(start, pos - start));
    }
    return result;
}

bool isPlaceholder(char c)
{
    switch (c) {
    case '0':
    case '9':
    case '#':
    case 'L':
    case 'l':
    case 'A':
    case 'a':
    case 'C':
    case 'c': return true;
    default: return false;
    }
}

}  // namespace

std::string formatMaskText(std::string_view editMask, std::string_view value, const FormatSettings& settings)
{
    const MaskFields fields = splitMask(editMask);
    const std::vector<std::string> input = characters(value);
    std::size_t next = 0;
    enum class Case { Keep, Upper, Lower } letterCase = Case::Keep;
    std::string out;
    const std::string_view picture = fields.picture;
    // A value that holds its literals has this one here (as written in the mask or as
    // shown); one that lacks it gets it inserted.
    auto literal = [&](const std::string& shown, char written) {
        out += shown;
        // With "(000) 000-0000;1;_", "(555) 123-4567" keeps its own "(", ")", " " and "-" while
        // "5551234567" gets them inserted; both give "(555) 123-4567".
        if (fields.saveLiterals && next < input.size() &&
            (input[next] == shown || input[next] == std::string(1, written)))
            ++next;
    };
    for (std::size_t i = 0; i < picture.size(); ++i) {
        const char c = picture[i];
        if (c == '>') {
            letterCase = Case::Upper;
        } else if (c == '<') {
            if (i + 1 < picture.size() && picture[i + 1] == '>') {
                letterCase = Case::Keep;
                ++i;
            } else {
                letterCase = Case::Lower;
            }
        } else if (c == '!') {
            continue;
        } else if (c == '\\') {
            // A trailing backslash writes nothing.
            if (i + 1 < picture.size()) {
                ++i;
                literal(std::string(1, picture[i]), picture[i]);
            }
        } else if (c == ':') {
            literal(settings.timeSeparator, c);
        } else if (c == '/') {
            literal(settings.dateSeparator, c);
        } else if (c == '_') {
            literal(" ", c);
        } else if (isPlaceholder(c)) {
            if (next >= input.size()) {
                // Once the value runs out, each remaining placeholder shows the blank.
                out += fields.blank;
                continue;
            }
            std::string ch = input[next++];
            if (letterCase == Case::Upper)
                ch = toUpperAscii(ch);
            else if (letterCase == Case::Lower)
                ch = toLowerAscii(ch);
            out += ch;
        } else {
            literal(std::string(1, c), c);
        }
    }
    return out;
}

}  // namespace pt::engine
