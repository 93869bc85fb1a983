// Line breaking over user-perceived characters of many scripts, at widths from narrower
// than one character to wider than the whole text.

#include "engine/text/text_layouter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace pt::engine {
namespace {

// A text written as its grapheme clusters, split by hand: a line may start or end only
// between two of them.
struct Sample {
    // Returned by the instantiation's name generator, so it becomes the test name suffix and must
    // stay a valid gtest name.
    const char* name;
    // Each element holds the UTF-8 bytes of one cluster; joined in order they form the text, and
    // their running byte sums are the only offsets where a line may start or end.
    std::vector<std::string> graphemes;
};

// Concatenates the parts in order; an empty vector gives an empty string.
std::string joined(const std::vector<std::string>& parts)
{
    std::string out;
    for (const auto& p : parts)
        out += p;
    return out;
}

// Drops only the byte 0x20; no multi-byte UTF-8 sequence contains that byte, so comparing through
// this ignores the spaces lost at breaks but still catches dropped or repeated characters.
std::string withoutSpaces(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (c != ' ')
            out += c;
    return out;
}

// The function-local static is built on first call and lives for the whole run, so ValuesIn can
// read it at instantiation time.
const std::vector<Sample>& samples()
{
    // ThaiWithoutSpaces and CjkAndHangul contain no " " element, so at narrow widths their lines
    // can only break between clusters, never at a space.
    static const std::vector<Sample> all{
        {"LatinDecomposed",
         {"C", "r", "e\xCC\x80", "m", "e", " ", "b", "r", "u\xCC\x82", "l", "e\xCC\x81", "e", " ", "c", "a",
          "f", "e\xCC\x81"}},
        {"StackedMarks",
         {"a\xCC\x81\xCC\xA8", "Z\xCD\x91\xCD\xAB\xCD\x83", "o\xCC\x88\xCC\x84", " ", "x\xCC\xB8", "y",
          "\xC3\xA9"}},
        {"HebrewWithPoints",
         {"\xD7\xA9\xD7\x81\xD6\xB8", "\xD7\x9C", "\xD7\x95\xD6\xB9", "\xD7\x9D", " ", "\xD7\xA2",
          "\xD7\x95\xD6\xB9", "\xD7\x9C\xD6\xB8", "\xD7\x9D"}},
        {"ArabicWithVowels",
         {"\xD9\x85\xD9\x8E", "\xD8\xB1\xD9\x92", "\xD8\xAD\xD9\x8E", "\xD8\xA8\xD9\x8B", "\xD8\xA7", " ",
          "\xD8\xA8\xD9\x90", "\xD9\x83\xD9\x8F", "\xD9\x85", " ", "\xD9\x84", "\xD8\xA7"}},
        {"Devanagari",
         {"\xE0\xA4\xA8", "\xE0\xA4\xAE", "\xE0\xA4\xB8\xE0\xA5\x8D", "\xE0\xA4\xA4\xE0\xA5\x87", " ",
          "\xE0\xA4\xA6\xE0\xA5\x81", "\xE0\xA4\xA8\xE0\xA4\xBF", "\xE0\xA4\xAF\xE0\xA4\xBE"}},
        {"ThaiWithoutSpaces",
         {"\xE0\xB8\xAA", "\xE0\xB8\xA7\xE0\xB8\xB1", "\xE0\xB8\xAA", "\xE0\xB8\x94\xE0\xB8\xB5",
          "\xE0\xB8\x84", "\xE0\xB8\xA3\xE0\xB8\xB1", "\xE0\xB8\x9A", "\xE0\xB8\x99\xE0\xB9\x89\xE0\xB8\xB3",
          "\xE0\xB8\xA0", "\xE0\xB8\xB2", "\xE0\xB8\xA9", "\xE0\xB8\xB2", "\xE0\xB9\x84", "\xE0\xB8\x97",
          "\xE0\xB8\xA2"}},
        {"CjkAndHangul",
         {"\xE6\x97\xA5", "\xE6\x9C\xAC", "\xE8\xAA\x9E", "\xE3\x81\xAE", "\xE3\x83\x86", "\xE3\x82\xAD",
          "\xE4\xB8\xAD", "\xE6\x96\x87", "\xED\x95\x9C", "\xEA\xB5\xAD",
          "\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB", "\xEC\x96\xB4"}},
        {"EmojiSequences",
         {"o", "k", " ",
          "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7\xE2\x80\x8D"
          "\xF0\x9F\x91\xA6",
          "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", "\xF0\x9F\x87\xAE\xF0\x9F\x87\xA9", "\xE2\x9D\xA4\xEF\xB8\x8F",
          " ", "o", "k"}},
        {"MixedDirections",
         {"a", "b", "c", " ", "\xD7\xA9\xD7\x81\xD6\xB8", "\xD7\x9C", "\xD7\x95\xD6\xB9", "\xD7\x9D", " ",
          "\xD9\x85\xD9\x8E", "\xD8\xB1\xD9\x92", " ", "d", "e\xCC\x81", "f"}},
    };
    return all;
}

// Runs `work` and fails the whole program when it does not come back in time: a hang
// must show as a failure, not as a test run that never ends.
template <class Work>
void finishesWithin(std::chrono::seconds limit, const std::string& what, Work work)
{
    // The packaged_task stores any exception thrown by `work` in the future; get() below rethrows
    // it on this thread.
    std::packaged_task<void()> task(work);
    std::future<void> done = task.get_future();
    // The work runs on its own thread so this thread can stop waiting after `limit`.
    std::thread runner(std::move(task));
    if (done.wait_for(limit) != std::future_status::ready) {
        // stderr is unbuffered by default, so the message appears even though the process ends at
        // once.
        std::fprintf(stderr, "%s did not finish within %lld s\n", what.c_str(),
                     static_cast<long long>(limit.count()));
        // _Exit ends the process without unwinding; returning instead would destroy a
        // still-joinable std::thread, which calls std::terminate.
        std::_Exit(EXIT_FAILURE);
    }
    // Joining before get() leaves the thread object unjoinable when it is destroyed.
    runner.join();
    // Rethrows anything `work` threw, so a failure inside it surfaces in the calling test.
    done.get();
}

class LineBreakingTest : public ::testing::TestWithParam<Sample> {
protected:
    // Gaps are zero so the box width equals the line width the test checks against. Clipping is
    // off so no line or glyph is dropped and every character can be traced through the lines.
    static TextStyle wrapped()
    {
        TextStyle style;
        style.font.family = "Arial";
        style.font.size = 10;
        style.clip = false;
        style.gapX = style.gapY = 0;
        return style;
    }

    // One library for all instances and widths. It outlives every test, and each layouter built in
    // the worker thread holds a reference to it.
    static FontLibrary& fonts()
    {
        static FontLibrary library;
        return library;
    }
};

// For every width from 0.5 px, narrower than any character, up to 2000 px, the lines must cover
// the text in order, begin and end only between clusters, and stay within the width unless a line
// holds a single unit.
TEST_P(LineBreakingTest, EveryCharacterOnceNoClusterSplitNoLineTooWide)
{
    const Sample& sample = GetParam();
    const std::string text = joined(sample.graphemes);
    // For clusters of 1, 1 and 3 bytes the set grows {0, 1, 2, 5}; `pos` is advanced inside the
    // insert call, before the value is stored.
    std::set<std::size_t> boundaries{0};
    for (std::size_t i = 0, pos = 0; i < sample.graphemes.size(); ++i)
        boundaries.insert(pos += sample.graphemes[i].size());

    for (const double width : {0.5, 3.0, 10.0, 25.0, 60.0, 150.0, 2000.0}) {
        SCOPED_TRACE("width " + std::to_string(width));
        // Declared outside the lambda so the result, written by reference from the worker thread,
        // is still here once finishesWithin returns.
        TextLayout layout;
        finishesWithin(std::chrono::seconds(20),
                       std::string(sample.name) + " at width " + std::to_string(width), [&] {
                           TextLayouter layouter(fonts());
                           // The 100000 px height makes the width alone decide where lines break.
                           layout = layouter.layout(text, wrapped(), Rect{0, 0, width, 100000});
                       });
        // ASSERT returns from the whole test, so the remaining widths are skipped once one of them
        // yields no lines.
        ASSERT_FALSE(layout.lines.empty());

        std::string all;
        std::size_t cursor = 0;
        for (const TextLine& line : layout.lines) {
            SCOPED_TRACE("line \"" + line.text + "\"");
            // The glyphs stand for exactly the line's characters, one text per unit.
            std::string glyphText;
            // Only glyphs carrying text are counted; the rest still pass through textOf, so the
            // equality below holds only if they add no bytes.
            int units = 0;
            for (const auto& run : line.runs)
                for (const auto& g : run.glyphs) {
                    glyphText += run.textOf(g);
                    units += g.hasText() ? 1 : 0;
                }
            EXPECT_EQ(glyphText, line.text);
            // Even at 0.5 px no line may be empty: each must place at least one unit.
            EXPECT_GE(units, 1);

            // Lines follow each other through the text, apart from the spaces at a break,
            // and start and end between grapheme clusters.
            while (cursor < text.size() && text[cursor] == ' ' &&
                   text.compare(cursor, line.text.size(), line.text) != 0)
                ++cursor;
            // A mismatch here means a line skipped, repeated or reordered text; the later cursor
            // checks would be meaningless after it.
            ASSERT_EQ(text.compare(cursor, line.text.size(), line.text), 0) << "at byte " << cursor;
            EXPECT_TRUE(boundaries.contains(cursor)) << "starts inside a cluster at byte " << cursor;
            cursor += line.text.size();
            // The end offset is checked as well: a line ending in the middle of a cluster's bytes
            // would split it.
            EXPECT_TRUE(boundaries.contains(cursor)) << "ends inside a cluster at byte " << cursor;
            all += line.text;

            // A single-unit line is exempt, because a unit wider than the box has nowhere else to
            // go; at 0.5 px every line is such a line. The 0.01 absorbs rounding.
            if (units > 1) {
                EXPECT_LE(line.width, width + 0.01) << units << " units";
            }
        }
        // Spaces at breaks are dropped, so the texts are compared without spaces; any other lost
        // or duplicated byte shows here.
        EXPECT_EQ(withoutSpaces(all), withoutSpaces(text));
        // At 2000 px every sample fits on one line, and none contains an explicit break, so a
        // second line would be a spurious break.
        if (width >= 2000) {
            EXPECT_EQ(layout.lines.size(), 1u);
        }
    }
}

// Each instance is named after its sample, e.g.
// Scripts/LineBreakingTest.EveryCharacterOnceNoClusterSplitNoLineTooWide/Devanagari.
INSTANTIATE_TEST_SUITE_P(Scripts, LineBreakingTest, ::testing::ValuesIn(samples()),
                         [](const ::testing::TestParamInfo<Sample>& sample) {
                             return std::string(sample.param.name);
                         });

// Each test gets a fresh library. `layouter` is declared after `fonts` because members are
// initialised in declaration order and the layouter takes a reference to the library.
class TextLayouterClusters : public ::testing::Test {
protected:
    // Keeps the default gaps, unlike the wrapped style of the parameterised suite.
    TextStyle style() const
    {
        TextStyle s;
        s.font.family = "Arial";
        s.font.size = 10;
        s.clip = false;
        return s;
    }
    FontLibrary fonts;
    TextLayouter layouter{fonts};
};

// A base letter followed by a combining mark must stay one unit and share one run, so the mark is
// drawn with its base's face.
TEST_F(TextLayouterClusters, DecomposedLetterIsOneUnitInItsBaseFace)
{
    // The last cluster is 'e' followed by two more bytes, the same cluster that ends the
    // LatinDecomposed sample.
    const std::string cafe = "Cafe\xCC\x81";
    TextLayout layout;
    finishesWithin(std::chrono::seconds(20), "a decomposed letter", [&] {
        layout = layouter.layout(cafe, style(), Rect{0, 0, 400, 100});
    });
    ASSERT_EQ(layout.lines.size(), 1u);
    EXPECT_EQ(layout.lines[0].text, cafe);
    // More than one run would mean the mark was shaped in a different face than its base.
    ASSERT_EQ(layout.lines[0].runs.size(), 1u) << "the mark left its base's face";
    std::vector<std::string> texts;
    const GlyphRun& run = layout.lines[0].runs[0];
    for (const auto& g : run.glyphs)
        if (g.hasText())
            texts.emplace_back(run.textOf(g));
    // Four units: the base and its mark make one unit, and the glyph list holds no extra unit for
    // the mark.
    EXPECT_EQ(texts, (std::vector<std::string>{"C", "a", "f", "e\xCC\x81"}));
}

// Both measuring calls must return on text with marks; at a 30 px width the text spans more than
// two line heights, and unbroken it is wider than 30.
TEST_F(TextLayouterClusters, MeasuringTextWithMarksEnds)
{
    const std::string text =
        "Cre\xCC\x80me bru\xCC\x82le\xCC\x81"
        "e \xD7\xA9\xD7\x81\xD6\xB8\xD7\x9C\xD7\x95\xD6\xB9\xD7\x9D";
    double height = 0, width = 0;
    finishesWithin(std::chrono::seconds(20), "measuring", [&] {
        height = layouter.requiredHeight(text, style(), 30);
        width = layouter.requiredWidth(text, style());
    });
    EXPECT_GT(height, layouter.lineHeight(style().font) * 2);
    EXPECT_GT(width, 30);
}

TEST_F(TextLayouterClusters, ThaiBreaksBetweenWords)
{
    // "sawatdi" then "khrap": one word per line when both do not fit, never a cut
    // inside a word while the word fits.
    const std::string hello = "\xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA\xE0\xB8\x94\xE0\xB8\xB5";
    const std::string polite = "\xE0\xB8\x84\xE0\xB8\xA3\xE0\xB8\xB1\xE0\xB8\x9A";
    // With gapX at 0, requiredWidth returns the bare text width, so first + 1 below is the inner
    // width.
    TextStyle s = style();
    s.gapX = 0;
    const double both = layouter.requiredWidth(hello + polite, s);
    const double first = layouter.requiredWidth(hello, s);
    // Guards the premise: if the two words were no wider than the first alone, the two-line
    // expectation would be meaningless.
    ASSERT_LT(first, both);
    // The box is 1 px wider than the first word alone, so the first word fits and the second must
    // move to its own line, not be cut.
    const TextLayout layout = layouter.layout(hello + polite, s, Rect{0, 0, first + 1, 100});
    ASSERT_EQ(layout.lines.size(), 2u);
    EXPECT_EQ(layout.lines[0].text, hello);
    EXPECT_EQ(layout.lines[1].text, polite);
}

}  // namespace
}  // namespace pt::engine
