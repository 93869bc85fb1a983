/*
 * Splits trailing style words off a font name. A table maps lower-case style words to a weight, a
 * width percent or italic. splitStyleWords peels words from the end of the trimmed name until the
 * rest is a family the caller's predicate knows, the last word is no style word, or only the first
 * word is left. Prefix words written apart, as in "Extra Bold", are joined with the word after
 * them before lookup.
 */
#include "engine/text/family_style_words.h"

#include <array>
#include <string>

#include "base/strings.h"

namespace pt::engine {

namespace {

struct StyleWord {
    const char* word;  // lower case, written as one word ("extrabold")
    int weight = 0;    // 0: says nothing of the weight
    int width = 0;     // 0: says nothing of the width
    bool italic = false;
};

// An entry with weight 0 sets only the width, and one with both 0 sets only italic; all words
// differ, so lookup order does not change the match.
constexpr std::array kStyleWords{
    StyleWord{"thin", 100},
    StyleWord{"hairline", 100},
    StyleWord{"extralight", 200},
    StyleWord{"ultralight", 200},
    StyleWord{"light", 300},
    StyleWord{"semilight", 350},
    StyleWord{"demilight", 350},
    StyleWord{"medium", 500},
    StyleWord{"semibold", 600},
    StyleWord{"demibold", 600},
    StyleWord{"demi", 600},
    StyleWord{"bold", 700},
    StyleWord{"extrabold", 800},
    StyleWord{"ultrabold", 800},
    StyleWord{"black", 900},
    StyleWord{"heavy", 900},
    StyleWord{"extrablack", 950},
    StyleWord{"ultrablack", 950},
    StyleWord{"ultracondensed", 0, 50},
    StyleWord{"extracondensed", 0, 63},
    StyleWord{"condensed", 0, 75},
    StyleWord{"cond", 0, 75},
    StyleWord{"narrow", 0, 75},
    StyleWord{"compressed", 0, 75},
    StyleWord{"semicondensed", 0, 88},
    StyleWord{"semiexpanded", 0, 113},
    StyleWord{"expanded", 0, 125},
    StyleWord{"extended", 0, 125},
    StyleWord{"wide", 0, 125},
    StyleWord{"extraexpanded", 0, 150},
    StyleWord{"ultraexpanded", 0, 200},
    StyleWord{"italic", 0, 0, true},
    StyleWord{"oblique", 0, 0, true},
};

// Written apart in some names ("Extra Bold", "Semi Condensed").
constexpr std::array kPrefixWords{"extra", "ultra", "semi", "demi"};

const StyleWord* styleWord(std::string_view word)
{
    for (const StyleWord& s : kStyleWords)
        if (equalsIgnoreCase(word, s.word))
            return &s;
    return nullptr;
}

bool isPrefixWord(std::string_view word)
{
    for (const char* prefix : kPrefixWords)
        if (equalsIgnoreCase(word, prefix))
            return true;
    return false;
}

// The last space-separated word of `text` (already trimmed) and where it starts.
std::string_view lastWord(std::string_view text, std::size_t& start)
{
    const std::size_t space = text.find_last_of(' ');
    // With no space, start is 0 and the whole text is the word; the loop below reads start 0 as a
    // one-word remainder.
    start = space == std::string_view::npos ? 0 : space + 1;
    return text.substr(start);
}

}  // namespace

std::optional<StyledFamilyName> splitStyleWords(std::string_view name, bool (*known)(std::string_view family))
{
    StyledFamilyName styled;
    std::string_view rest = trimView(name);
    bool found = false;
    // A name the predicate already knows never enters the loop, so found stays false and nothing
    // is returned.
    while (!known(rest)) {
        std::size_t start = 0;
        const std::string_view word = lastWord(rest, start);
        if (start == 0)
            break;  // the first word always names the family
        std::string_view before = trimView(rest.substr(0, start));
        const StyleWord* style = nullptr;
        std::size_t prefixStart = 0;
        const std::string_view prefix = lastWord(before, prefixStart);
        // "extra" before "bold" is looked up as "extrabold"; the prefix is dropped from before
        // only when that joined word exists, otherwise the last word is looked up alone.
        if (prefixStart > 0 && isPrefixWord(prefix))
            if ((style = styleWord(toLowerAscii(prefix) + std::string(word))))
                before = trimView(before.substr(0, prefixStart));
        if (!style)
            style = styleWord(word);
        if (!style)
            break;
        // The words nearest the end win ("Condensed Bold": bold, condensed).
        if (style->weight && !styled.weight)
            styled.weight = style->weight;
        if (style->width && !styled.width)
            styled.width = style->width;
        styled.italic = styled.italic || style->italic;
        rest = before;
        found = true;
    }
    if (!found)
        return std::nullopt;
    // Example with a predicate that knows nothing: "Tw Cen MT Condensed Extra Bold" loses "Extra
    // Bold" (800), then "Condensed" (width 75), stops at "MT", and gives family "Tw Cen MT".
    styled.family = rest;
    return styled;
}

}  // namespace pt::engine
