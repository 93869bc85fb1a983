#pragma once
// Where a text may be cut: the boundaries of its user-perceived characters (extended
// grapheme clusters: a base with its combining marks, an emoji ZWJ sequence, a Hangul
// syllable in jamo) and the word boundaries of scripts written without spaces. ICU's
// break iterators find them.

#include <memory>
#include <string_view>
#include <vector>

namespace pt::engine {

struct TextBoundaries {
    // Indexed by byte offset, text.size() + 1 entries; true where a grapheme cluster
    // starts (always at 0 and at the end).
    std::vector<bool> graphemeStart;
    // Indexed the same way; true where a line may break between two letters of a script
    // that separates its words without spaces (Thai, Lao, Khmer, Myanmar).
    std::vector<bool> wordStartWithoutSpace;
};

// Keeps ICU's break iterators open between texts: opening them costs more than most
// texts of a report take to scan.
class BoundaryFinder {
public:
    BoundaryFinder();
    ~BoundaryFinder();
    BoundaryFinder(const BoundaryFinder&) = delete;
    BoundaryFinder& operator=(const BoundaryFinder&) = delete;

    // Boundaries of UTF-8 `text`. A byte that is not valid UTF-8 is a character of its own.
    TextBoundaries find(std::string_view text);

private:
    struct Iterators;
    std::unique_ptr<Iterators> iterators_;
};

}  // namespace pt::engine
