#pragma once
// The texts broken last, by everything that decides their shaping and line breaks: a
// band's memos are measured for stretching and then placed at the same widths, so the
// placement finds each measurement here. Bounded: the least recently used entry goes.

#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/text/broken_text.h"
#include "engine/text/text_style.h"

namespace pt::engine {

// The inputs of one line-breaking request. Only the style fields that change shaping or
// breaking take part (alignment, gaps and clipping act when lines are placed). The text
// is the caller's: a request is built for every lookup and copies no text; the cache
// keeps its own copy of the texts it holds. The hash is taken once, when it is built.
struct BreakRequest {
    std::string_view text;
    FontSpec font;
    bool allowHtml = false;
    bool wordBreak = false;
    double charSpacing = 0;
    double paragraphGap = 0;
    double available = 0;
    bool wrap = false;
    std::size_t hash = 0;

    BreakRequest(std::string_view text, const TextStyle& style, double available, bool wrap);
    friend bool operator==(const BreakRequest& a, const BreakRequest& b);
};

struct BreakRequestHash {
    std::size_t operator()(const BreakRequest& request) const { return request.hash; }
};

class BreakCache {
public:
    explicit BreakCache(std::size_t capacity) : capacity_(capacity == 0 ? 1 : capacity) {}

    // The cached result of `request`, or `compute()`'s, which is kept.
    std::shared_ptr<const BrokenText> get(const BreakRequest& request,
                                          const std::function<BrokenText()>& compute);

    std::size_t size() const { return entries_.size(); }
    std::size_t capacity() const { return capacity_; }

private:
    struct Entry {
        std::string text;      // the request's text, owned here
        BreakRequest request;  // views `text`: list nodes never move
        std::shared_ptr<const BrokenText> broken;
    };
    std::size_t capacity_;
    std::list<Entry> entries_;  // most recently used first
    std::unordered_map<BreakRequest, std::list<Entry>::iterator, BreakRequestHash> index_;
};

}  // namespace pt::engine
