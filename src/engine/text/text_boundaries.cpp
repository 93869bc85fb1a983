#include "engine/text/text_boundaries.h"

#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include <algorithm>

#include "base/encoding.h"
#include "base/errors.h"

namespace pt::engine {

namespace {

struct BreakIteratorCloser {
    void operator()(UBreakIterator* it) const { ubrk_close(it); }
};
using BreakIteratorPtr = std::unique_ptr<UBreakIterator, BreakIteratorCloser>;

struct TextCloser {
    void operator()(UText* text) const { utext_close(text); }
};
using TextPtr = std::unique_ptr<UText, TextCloser>;

BreakIteratorPtr openIterator(UBreakIteratorType type)
{
    UErrorCode status = U_ZERO_ERROR;
    BreakIteratorPtr it(ubrk_open(type, "", nullptr, 0, &status));
    if (U_FAILURE(status) || !it)
        throw pt::Exception(std::string("Cannot open the text boundary rules: ") + u_errorName(status));
    return it;
}

// Byte offsets (native indexes of a UTF-8 UText) where `it` finds a boundary in `text`.
template <class Visit>
void forEachBoundary(UBreakIterator* it, std::string_view text, Visit visit)
{
    UErrorCode status = U_ZERO_ERROR;
    TextPtr utext(utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status));
    if (U_FAILURE(status))
        throw pt::Exception(std::string("Cannot scan a text for boundaries: ") + u_errorName(status));
    ubrk_setUText(it, utext.get(), &status);
    if (U_FAILURE(status))
        throw pt::Exception(std::string("Cannot scan a text for boundaries: ") + u_errorName(status));
    for (int32_t pos = ubrk_first(it); pos != UBRK_DONE; pos = ubrk_next(it))
        if (pos >= 0 && static_cast<std::size_t>(pos) <= text.size())
            visit(static_cast<std::size_t>(pos));
    // The iterator must not keep pointing at a text that is about to go.
    ubrk_setText(it, nullptr, 0, &status);
}

// Scripts whose words follow each other without spaces; only a dictionary knows where
// a line may break between them.
bool writtenWithoutSpaces(char32_t cp)
{
    return (cp >= 0x0E00 && cp <= 0x0EFF) ||  // Thai, Lao
           (cp >= 0x1000 && cp <= 0x109F) ||  // Myanmar
           (cp >= 0x1780 && cp <= 0x17FF) ||  // Khmer
           (cp >= 0x19E0 && cp <= 0x19FF) ||  // Khmer symbols
           (cp >= 0xAA60 && cp <= 0xAA7F);    // Myanmar extended
}

bool isAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

struct BoundaryFinder::Iterators {
    BreakIteratorPtr graphemes;
    BreakIteratorPtr lines;
};

BoundaryFinder::BoundaryFinder() : iterators_(std::make_unique<Iterators>()) {}

BoundaryFinder::~BoundaryFinder() = default;

TextBoundaries BoundaryFinder::find(std::string_view text)
{
    TextBoundaries found;
    found.wordStartWithoutSpace.assign(text.size() + 1, false);
    if (isAscii(text)) {
        // Every ASCII character is a cluster of its own but for CR LF.
        found.graphemeStart.assign(text.size() + 1, true);
        for (std::size_t i = 0; i + 1 < text.size(); ++i)
            if (text[i] == '\r' && text[i + 1] == '\n')
                found.graphemeStart[i + 1] = false;
        return found;
    }

    found.graphemeStart.assign(text.size() + 1, false);
    if (!iterators_->graphemes)
        iterators_->graphemes = openIterator(UBRK_CHARACTER);
    forEachBoundary(iterators_->graphemes.get(), text,
                    [&](std::size_t pos) { found.graphemeStart[pos] = true; });
    found.graphemeStart[0] = found.graphemeStart[text.size()] = true;

    // Word starts between two letters of a script without spaces.
    std::vector<bool> withoutSpaces(text.size(), false);
    bool any = false;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        const bool inScript = writtenWithoutSpaces(nextCodePoint(text, pos));
        for (std::size_t i = start; i < pos && i < text.size(); ++i)
            withoutSpaces[i] = inScript;
        any = any || inScript;
    }
    if (!any)
        return found;
    if (!iterators_->lines)
        iterators_->lines = openIterator(UBRK_LINE);
    forEachBoundary(iterators_->lines.get(), text, [&](std::size_t pos) {
        if (pos > 0 && pos < text.size() && withoutSpaces[pos - 1] && withoutSpaces[pos] &&
            found.graphemeStart[pos])
            found.wordStartWithoutSpace[pos] = true;
    });
    return found;
}

}  // namespace pt::engine
