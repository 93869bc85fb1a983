/*
 * Checks BreakCache, which keeps the results of a line-breaking computation keyed by a
 * BreakRequest of text, style, available width and wrap flag, and checks the layouter that uses
 * it. get(request, compute) runs compute only when no stored entry matches and returns a
 * pointer-like handle to the stored result. The tests count compute calls and read the mark each
 * compute leaves in displayText to tell a hit from a miss. They cover one computation per request,
 * a key that includes every input, the cache's own copy of each text, NaN widths,
 * least-recently-used eviction, and a cached layouter that answers like a fresh one.
 */
#include "engine/text/break_cache.h"
#include "engine/text/text_layouter.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace pt::engine {
namespace {

// The starting request every case varies: Arial at size 10 with every other style field at its
// default.
TextStyle baseStyle()
{
    TextStyle style;
    style.font.family = "Arial";
    style.font.size = 10;
    return style;
}

// A result that tells which computation made it.
BrokenText marked(const std::string& mark)
{
    // Only displayText is set, and only to carry the mark, so a test sees which compute produced
    // the served result.
    BrokenText broken;
    broken.displayText = mark;
    return broken;
}

TEST(BreakCache, ComputesARequestOnceWhileItStays)
{
    BreakCache cache(4);
    int computed = 0;
    const BreakRequest request("Belanja Alat Tulis Kantor", baseStyle(), 120, true);
    const auto first = cache.get(request, [&] {
        ++computed;
        return marked("first");
    });
    // A new request built from equal inputs, not the same object, must still find the first entry.
    const auto again = cache.get(BreakRequest("Belanja Alat Tulis Kantor", baseStyle(), 120, true), [&] {
        ++computed;
        return marked("second");
    });
    // The second lambda never runs, and both handles point at the one stored result.
    EXPECT_EQ(computed, 1);
    EXPECT_EQ(again->displayText, "first");
    EXPECT_EQ(first, again);
}

// Each case changes one input of the base request; none may be served the base's result.
struct OneInputChange {
    const char* name;
    // Mutates exactly one of text, style, available width or wrap in place before the second
    // request is built.
    std::function<void(std::string&, TextStyle&, double&, bool&)> change;
};

TEST(BreakCache, NeverConfusesRequestsThatDifferInOneInput)
{
    // 120.001 against 120 shows that widths must differ by any amount to make a new entry, not by
    // a rounded one. Font fields and layout flags each count on their own.
    const std::vector<OneInputChange> changes = {
        {"text", [](std::string& t, TextStyle&, double&, bool&) { t += "."; }},
        {"family", [](std::string&, TextStyle& s, double&, bool&) { s.font.family = "Times New Roman"; }},
        {"size", [](std::string&, TextStyle& s, double&, bool&) { s.font.size = 10.5; }},
        {"bold", [](std::string&, TextStyle& s, double&, bool&) { s.font.bold = true; }},
        {"italic", [](std::string&, TextStyle& s, double&, bool&) { s.font.italic = true; }},
        {"underline", [](std::string&, TextStyle& s, double&, bool&) { s.font.underline = true; }},
        {"strikeout", [](std::string&, TextStyle& s, double&, bool&) { s.font.strikeout = true; }},
        {"color", [](std::string&, TextStyle& s, double&, bool&) { s.font.color = Color::rgb(0, 0, 1); }},
        {"charset", [](std::string&, TextStyle& s, double&, bool&) { s.font.charset = 204; }},
        {"allowHtml", [](std::string&, TextStyle& s, double&, bool&) { s.allowHtml = true; }},
        {"wordBreak", [](std::string&, TextStyle& s, double&, bool&) { s.wordBreak = true; }},
        {"charSpacing", [](std::string&, TextStyle& s, double&, bool&) { s.charSpacing = 0.5; }},
        {"paragraphGap", [](std::string&, TextStyle& s, double&, bool&) { s.paragraphGap = 3; }},
        {"available", [](std::string&, TextStyle&, double& a, bool&) { a = 120.001; }},
        {"wrap", [](std::string&, TextStyle&, double&, bool& w) { w = false; }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        // A fresh cache with room for 8, so nothing is evicted. A size of 2 then proves the
        // changed request added an entry instead of replacing or reusing the base one.
        BreakCache cache(8);
        std::string text = "Honorarium Narasumber";
        TextStyle style = baseStyle();
        double available = 120;
        bool wrap = true;
        cache.get(BreakRequest(text, style, available, wrap), [] { return marked("base"); });
        c.change(text, style, available, wrap);
        const auto other =
            cache.get(BreakRequest(text, style, available, wrap), [] { return marked("changed"); });
        EXPECT_EQ(other->displayText, "changed");
        EXPECT_EQ(cache.size(), 2u);
    }
}

// Requests only view their text: the cache must keep a copy, so that a caller's text
// that changes or goes (long texts live on the heap, short ones inside the string) can
// neither hide an entry nor make another text find it.
TEST(BreakCache, KeepsItsOwnCopyOfEachText)
{
    // One short and one long text, so both ways a std::string stores its characters are covered.
    for (const std::string original :
         {"Honorarium", "Belanja Jasa Tenaga Ahli Penyusunan Dokumen Perencanaan"}) {
        SCOPED_TRACE(original);
        BreakCache cache(4);
        int computed = 0;
        auto compute = [&] {
            ++computed;
            return marked("n");
        };
        {
            std::string callers = original;
            cache.get(BreakRequest(callers, baseStyle(), 100, true), compute);
            // Overwriting the caller's string after get must leave the stored key untouched.
            callers.assign(callers.size(), 'x');
        }
        std::string elsewhere = original;
        // An equal text in another string hits the entry, so computed stays 1.
        cache.get(BreakRequest(elsewhere, baseStyle(), 100, true), compute);
        EXPECT_EQ(computed, 1);
        // A same-length text of 'x' characters misses (computed becomes 2), which shows the
        // overwrite did not reach the stored key.
        cache.get(BreakRequest(std::string(original.size(), 'x'), baseStyle(), 100, true), compute);
        EXPECT_EQ(computed, 2);
    }
}

TEST(BreakCache, SameRequestFindsItsEntryEvenWithNaN)
{
    BreakCache cache(2);
    int computed = 0;
    // NaN never equals itself under ==, so a key compared only that way would miss on every call.
    // Here three gets must leave one computation and one entry.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int i = 0; i < 3; ++i)
        cache.get(BreakRequest("x", baseStyle(), nan, true), [&] {
            ++computed;
            return marked("n");
        });
    EXPECT_EQ(computed, 1);
    EXPECT_EQ(cache.size(), 1u);
}

TEST(BreakCache, DropsTheLeastRecentlyUsedBeyondItsCapacity)
{
    // Capacity 2: a third distinct text forces out the entry used least recently.
    BreakCache cache(2);
    int computed = 0;
    auto get = [&](const char* text) {
        return cache.get(BreakRequest(text, baseStyle(), 100, true), [&] {
            ++computed;
            return marked(text);
        });
    };
    get("a");
    get("b");
    get("a");  // a is now the most recent
    get("c");  // b goes
    // a, b and c are computed once each, and the second get of a is a hit that makes a the most
    // recent.
    EXPECT_EQ(computed, 3);
    EXPECT_EQ(get("a")->displayText, "a");
    EXPECT_EQ(computed, 3);
    // b was evicted when c came in, so it is computed again (4). That insertion in turn pushes out
    // c, leaving the size at the capacity.
    EXPECT_EQ(get("b")->displayText, "b");
    EXPECT_EQ(computed, 4);
    EXPECT_EQ(cache.size(), 2u);
}

// Layouts from a layouter that has seen many other requests equal those of a fresh one.
void expectSameLayout(const TextLayout& a, const TextLayout& b)
{
    // Every field is compared exactly, floating-point positions and widths included, so any drift
    // from a reused result fails.
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.textWidth, b.textWidth);
    EXPECT_EQ(a.textHeight, b.textHeight);
    EXPECT_EQ(a.overflowed, b.overflowed);
    ASSERT_EQ(a.lines.size(), b.lines.size());
    for (std::size_t i = 0; i < a.lines.size(); ++i) {
        const TextLine& la = a.lines[i];
        const TextLine& lb = b.lines[i];
        EXPECT_EQ(la.text, lb.text);
        EXPECT_EQ(la.baseline, lb.baseline);
        EXPECT_EQ(la.left, lb.left);
        EXPECT_EQ(la.width, lb.width);
        ASSERT_EQ(la.runs.size(), lb.runs.size());
        for (std::size_t r = 0; r < la.runs.size(); ++r) {
            // Faces are compared by value through the pointer, since two layouters may hold
            // different face objects for the same font.
            EXPECT_EQ(*la.runs[r].face, *lb.runs[r].face);
            EXPECT_EQ(la.runs[r].color, lb.runs[r].color);
            EXPECT_EQ(la.runs[r].underline, lb.runs[r].underline);
            ASSERT_EQ(la.runs[r].glyphs.size(), lb.runs[r].glyphs.size());
            for (std::size_t g = 0; g < la.runs[r].glyphs.size(); ++g) {
                EXPECT_EQ(la.runs[r].glyphs[g].id, lb.runs[r].glyphs[g].id);
                EXPECT_EQ(la.runs[r].glyphs[g].x, lb.runs[r].glyphs[g].x);
                EXPECT_EQ(la.runs[r].glyphs[g].y, lb.runs[r].glyphs[g].y);
                EXPECT_EQ(la.runs[r].glyphs[g].advance, lb.runs[r].glyphs[g].advance);
            }
        }
    }
}

struct LayoutRequest {
    std::string text;
    TextStyle style;
    Rect box;
};

TEST(CachedTextLayout, EqualsAFreshLayoutForEveryRequest)
{
    TextStyle bold = baseStyle();
    bold.font.bold = true;
    TextStyle red = baseStyle();
    red.font.color = Color::rgb(200, 0, 0);
    TextStyle html = baseStyle();
    html.allowHtml = true;
    TextStyle spaced = baseStyle();
    spaced.charSpacing = 1;
    spaced.paragraphGap = 6;
    TextStyle breaking = baseStyle();
    breaking.wordBreak = true;
    TextStyle right = baseStyle();
    right.hAlign = HAlign::Right;
    right.vAlign = VAlign::Bottom;
    TextStyle turned = baseStyle();
    turned.rotation = 90;
    TextStyle unwrapped = baseStyle();
    unwrapped.wordWrap = false;

    const std::string words = "Belanja Bahan Cetak dan Penggandaan untuk kegiatan sekolah";
    // Requests vary one input each against the plain `words` entry: width, box position, font,
    // colour, HTML on and off for the same markup, spacing, word breaking, alignment, rotation,
    // wrapping, and both kinds of line break. The same text and width at another position must
    // still land in its own box.
    const std::vector<LayoutRequest> requests = {
        {words, baseStyle(), Rect{10, 20, 120, 60}},
        {words, baseStyle(), Rect{10, 20, 80, 60}},     // same text, narrower
        {words, baseStyle(), Rect{200, 400, 120, 60}},  // same width elsewhere on the page
        {words, bold, Rect{10, 20, 120, 60}},
        {words, red, Rect{10, 20, 120, 60}},
        {"<b>Jumlah</b> <i>Total</i>", html, Rect{10, 20, 120, 30}},
        {"<b>Jumlah</b> <i>Total</i>", baseStyle(), Rect{10, 20, 120, 30}},
        {words, spaced, Rect{10, 20, 120, 80}},
        {"Penggandaaaaaaaaaaaaaaaan", breaking, Rect{10, 20, 50, 80}},
        {"Penggandaaaaaaaaaaaaaaaan", baseStyle(), Rect{10, 20, 50, 80}},
        {words, right, Rect{10, 20, 120, 90}},
        {words, turned, Rect{10, 20, 40, 200}},
        {words, unwrapped, Rect{10, 20, 120, 20}},
        {"Satu\nDua\r\nTiga", baseStyle(), Rect{0, 0, 100, 100}},
    };

    FontLibrary fonts;
    // A capacity of 4 against 14 requests makes the shared layouter drop entries while it runs.
    TextLayouter shared(fonts, 4);  // small, so that entries are dropped on the way
    // The second round meets each request again after entries were dropped or kept, so both
    // recomputed and reused results are checked.
    for (int round = 0; round < 2; ++round) {
        for (std::size_t i = 0; i < requests.size(); ++i) {
            const LayoutRequest& r = requests[i];
            SCOPED_TRACE(i);
            // Built anew for each request, so it carries no history from earlier requests.
            TextLayouter fresh(fonts);
            // The band engine's order: measure, then lay out at the final box.
            const double height = shared.requiredHeight(r.text, r.style, r.box.w);
            const double width = shared.requiredWidth(r.text, r.style);
            EXPECT_EQ(height, fresh.requiredHeight(r.text, r.style, r.box.w));
            EXPECT_EQ(width, fresh.requiredWidth(r.text, r.style));
            // The reference is another new layouter that only lays out, so the shared result must
            // not depend on the measuring calls made on it first.
            expectSameLayout(shared.layout(r.text, r.style, r.box),
                             TextLayouter(fonts).layout(r.text, r.style, r.box));
        }
    }
}

}  // namespace
}  // namespace pt::engine
