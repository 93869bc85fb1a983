/*
 * Caches broken text in a least-recently-used list, with an unordered_map from request to list
 * node for lookup. A BreakRequest hashes its fields once when built, and equality checks the hash
 * first and the text last. get() moves a hit to the front; on a miss it computes, evicts from the
 * back when full, and stores the request re-pointed at the entry's own copy of the text, so the
 * map key outlives the caller's string.
 */
#include "engine/text/break_cache.h"

#include <cmath>

namespace pt::engine {

namespace {

void combine(std::size_t& seed, std::size_t value)
{
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

// Equal numbers, NaN included, so that every request can find its own entry again.
bool same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// Every NaN hashes alike, so NaNs that same() treats as equal also share a hash.
std::size_t hashNumber(double v) { return std::isnan(v) ? 0x7ff8 : std::hash<double>{}(v); }

}  // namespace

BreakRequest::BreakRequest(std::string_view text, const TextStyle& style, double available, bool wrap)
    : text(text),
      font(style.font),
      allowHtml(style.allowHtml),
      wordBreak(style.wordBreak),
      charSpacing(style.charSpacing),
      paragraphGap(style.paragraphGap),
      available(available),
      wrap(wrap)
{
    hash = std::hash<std::string_view>{}(text);
    combine(hash, std::hash<std::string>{}(font.family));
    combine(hash, hashNumber(font.size));
    combine(hash, hashNumber(available));
    combine(hash, hashNumber(charSpacing));
    combine(hash, hashNumber(paragraphGap));
    const unsigned flags = (font.bold ? 1u : 0u) | (font.italic ? 2u : 0u) | (font.underline ? 4u : 0u) |
                           (font.strikeout ? 8u : 0u) | (allowHtml ? 16u : 0u) | (wordBreak ? 32u : 0u) |
                           (wrap ? 64u : 0u);
    combine(hash, flags);
    combine(hash, (std::size_t{font.color.r} << 24) | (std::size_t{font.color.g} << 16) |
                      (std::size_t{font.color.b} << 8) | font.color.a);
    combine(hash, static_cast<std::size_t>(font.charset));
}

bool operator==(const BreakRequest& a, const BreakRequest& b)
{
    const FontSpec& f = a.font;
    const FontSpec& g = b.font;
    return a.hash == b.hash && same(a.available, b.available) && a.wrap == b.wrap &&
           a.allowHtml == b.allowHtml && a.wordBreak == b.wordBreak && same(a.charSpacing, b.charSpacing) &&
           same(a.paragraphGap, b.paragraphGap) && f.family == g.family && same(f.size, g.size) &&
           f.bold == g.bold && f.italic == g.italic && f.underline == g.underline &&
           f.strikeout == g.strikeout && f.color == g.color && f.charset == g.charset && a.text == b.text;
}

std::shared_ptr<const BrokenText> BreakCache::get(const BreakRequest& request,
                                                  const std::function<BrokenText()>& compute)
{
    if (auto found = index_.find(request); found != index_.end()) {
        // splice relinks the node without moving it, so the iterator held in the index stays
        // valid.
        entries_.splice(entries_.begin(), entries_, found->second);
        return found->second->broken;
    }
    // compute runs before anything is evicted, so an exception from it leaves the cache unchanged.
    auto broken = std::make_shared<const BrokenText>(compute());
    if (entries_.size() >= capacity_) {
        // The index entry goes first, because its key views the text of the node about to be
        // destroyed.
        index_.erase(entries_.back().request);
        entries_.pop_back();
    }
    Entry& entry = entries_.emplace_front(Entry{std::string(request.text), request, broken});
    // The copied request still views the caller's text; it is pointed at the entry's copy, which
    // has the same content and hash.
    entry.request.text = entry.text;
    index_.emplace(entry.request, entries_.begin());
    return broken;
}

}  // namespace pt::engine
