// Splitting a band across pages alone, on a page cursor: which objects print on which
// page, where, and how a memo breaks between its lines.

#include "engine/layout/band_splitter.h"

#include "layout_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pt::engine::layout {
namespace {

using testing::sharedFonts;

// Pages from y 20 to `bottom` (220) px, 10 px from the left.
class Splitting {
public:
    Splitting(double startY, double contentTop, double bottom = 220)
    {
        PageArea area;
        area.left = 10;
        area.top = 20;
        area.width = 500;
        area.bottom = bottom;
        cursor.setArea(area);
        cursor.openPage({});
        cursor.setContentTop(contentTop);
        cursor.moveTo(startY);
    }

    // Each view handed to `finish` adds its name to `finished`. A page break opens a new page and
    // sets its content top to where the cursor now stands. The next page therefore counts as empty
    // from its top, which is where the cases expect moved objects (y 20).
    void split(RenderedBand& band)
    {
        BandSplitter::Hooks hooks;
        hooks.finish = [this](RenderedView& view) { finished.push_back(view.item.name); };
        hooks.breakPage = [this] {
            cursor.openPage({});
            cursor.setContentTop(cursor.y());
        };
        BandSplitter(layouter, budget, cursor, std::move(hooks)).split(band, 10);
    }

    // Holds every page opened so far. `placements` and the checks read the result from here.
    PageCursor cursor;
    // Counts layout steps. The memo test expects one step per laid-out line.
    script::StepBudget budget;
    TextLayouter layouter{sharedFonts()};
    // Names in the order `finish` received them; there is one entry per finished view.
    std::vector<std::string> finished;
};

// A plain object: an empty TextContent and no `isText`, so the splitter can only place it whole or
// cut it. `box` is relative to the band's top and has x 0.
RenderedView shape(const std::string& name, Rect box)
{
    RenderedView view;
    view.geometry.box = box;
    view.item.name = name;
    view.item.content = TextContent{};
    return view;
}

// A text object at the band's top-left. The caller sizes it, usually to `requiredHeight` so the
// box is exactly as tall as its lines.
RenderedView memo(const std::string& name, const std::string& text, double width, double height)
{
    RenderedView view = shape(name, {0, 0, width, height});
    view.isText = true;
    view.text = text;
    return view;
}

// One printed item: its page index and its top. The defaulted `==` lets whole vectors be compared,
// and `operator<<` makes a failing comparison readable.
struct Placed {
    std::string name;
    std::size_t page;
    double y;
    friend bool operator==(const Placed&, const Placed&) = default;
};

std::ostream& operator<<(std::ostream& out, const Placed& p)
{
    return out << p.name << " on page " << p.page << " at " << p.y;
}

// Lists items page by page and, within a page, in the order they were added. Expected vectors must
// follow the same order.
std::vector<Placed> placements(const PageCursor& cursor)
{
    std::vector<Placed> out;
    for (std::size_t p = 0; p < cursor.pages().size(); ++p)
        for (const auto& item : cursor.pages()[p].items)
            out.push_back({item.name, p, item.box.y});
    return out;
}

// Worked case "the lower object moves". A at 120..170 fits above 220. B would sit at 200..250, so
// it goes to page 1 at y 20. The band's end is B's bottom within the band (130), so the cursor
// ends at 20 + 50 = 70. In "three pages", B (offset 190) would reach 310 and C, 200 below B, would
// reach 320, so each moves to the next top and the cursor ends at 120.
TEST(BandSplitter, ObjectsPrintWhereTheyFitAndTheRestMovesOn)
{
    struct Case {
        const char* name;
        double startY, contentTop;
        std::vector<std::pair<const char*, Rect>> objects;
        double height;
        std::vector<Placed> expected;
        double endY;  // on the last page
    };
    const std::vector<Case> cases{
        {"everything fits",
         20,
         20,
         {{"A", {0, 0, 50, 50}}, {"B", {0, 60, 50, 50}}},
         110,
         {{"A", 0, 20}, {"B", 0, 80}},
         130},
        {"the lower object moves",
         120,
         20,
         {{"A", {0, 0, 50, 50}}, {"B", {0, 80, 50, 50}}},
         130,
         {{"A", 0, 120}, {"B", 1, 20}},
         70},
        {"taller than a page, on an empty page, prints where it starts, cut at the page's end",
         20,
         20,
         {{"A", {0, 0, 50, 300}}},
         300,
         {{"A", 0, 20}},
         220},
        {"taller than a page, below content, moves first",
         120,
         20,
         {{"A", {0, 0, 50, 300}}},
         300,
         {{"A", 1, 20}},
         220},
        {"once split, the empty foot stops at the page's end",
         120,
         20,
         {{"A", {0, 0, 50, 50}}, {"B", {0, 80, 50, 50}}},
         400,
         {{"A", 0, 120}, {"B", 1, 20}},
         220},
        {"three pages, each part from the top of the next",
         20,
         20,
         {{"C", {0, 390, 50, 100}}, {"A", {0, 0, 50, 100}}, {"B", {0, 190, 50, 100}}},
         490,
         {{"A", 0, 20}, {"B", 1, 20}, {"C", 2, 20}},
         120},
    };
    // Each case gets a fresh page cursor, so no state carries over between cases.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Splitting run(c.startY, c.contentTop);
        RenderedBand band;
        for (const auto& [name, box] : c.objects)
            band.views.push_back(shape(name, box));
        band.height = c.height;
        run.split(band);
        EXPECT_EQ(placements(run.cursor), c.expected);
        // Once the band has split, a foot taller than what is left stops at the page's end. With a
        // 400 px band the cursor stops at 220, not 20 + 270.
        EXPECT_DOUBLE_EQ(run.cursor.y(), c.endY);
        // Every object reaches `finish` exactly once, whether it stayed, moved or was cut.
        EXPECT_EQ(run.finished.size(), c.objects.size());
        for (const auto& page : run.cursor.pages())
            for (const auto& item : page.items) {
                // Boxes start at x 0, so x 10 is the page area's left added to them.
                EXPECT_DOUBLE_EQ(item.box.x, 10);
                // Holds even for 300 px objects. They are cut at the limit, not left to run past
                // it; `kEpsilon` absorbs rounding.
                EXPECT_LE(item.box.bottom(), run.cursor.bottomLimit() + PageCursor::kEpsilon) << item.name;
            }
    }
}

// Builds lines joined by "\n" with no trailing newline, so count 0 gives an empty string.
std::string numberedLines(int count)
{
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += (i > 1 ? "\n" : "") + ("Baris " + std::to_string(i));
    return text;
}

TEST(BandSplitter, AMemoBreaksBetweenItsLinesAndGoesOnBelowItsGap)
{
    const std::string text = numberedLines(30);
    Splitting run(120, 20);
    const TextStyle style;
    // The box is exactly as tall as its 30 lines. The split then falls only between lines, not in
    // a blank foot.
    const double height = run.layouter.requiredHeight(text, style, 300);
    RenderedBand band;
    band.views.push_back(memo("Memo", text, 300, height));
    band.height = height;
    run.split(band);

    const auto& pages = run.cursor.pages();
    // 30 lines starting at y 120 need more than the 100 px left plus one 200 px page.
    ASSERT_GE(pages.size(), 3u);
    std::string joined;
    std::size_t lines = 0;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p);
        ASSERT_EQ(pages[p].items.size(), 1u);
        const PreparedItem& piece = pages[p].items[0];
        EXPECT_EQ(piece.name, "Memo");
        const TextContent& content = piece.as<TextContent>();
        ASSERT_FALSE(content.lines.empty());
        // Pieces are rejoined with "\n", because each break falls between two lines. A dropped or
        // doubled line would make `joined` differ from `text`.
        joined += (p > 0 ? "\n" : "") + content.text;
        lines += content.lines.size();
        for (const auto& line : content.lines) {
            EXPECT_GT(line.baseline, piece.box.y);
            EXPECT_LE(line.baseline, run.cursor.bottomLimit());
        }
        EXPECT_LE(piece.box.bottom(), run.cursor.bottomLimit() + PageCursor::kEpsilon);
    }
    EXPECT_EQ(joined, text);
    EXPECT_EQ(lines, 30u);
    // Every line laid out once, and the pieces need no finishing.
    EXPECT_EQ(run.budget.used(), 30u);
    EXPECT_TRUE(run.finished.empty());
    // The first piece starts where the band does; the next one's first line sits below
    // the page's top as the memo's first line sits below its box.
    const TextContent whole = run.layouter.layoutContent(text, style, Rect{10, 0, 300, height});
    EXPECT_DOUBLE_EQ(pages[0].items[0].box.y, 120);
    EXPECT_NEAR(pages[0].items[0].as<TextContent>().lines[0].baseline, 120 + whole.lines[0].baseline, 1e-9);
    EXPECT_NEAR(pages[1].items[0].as<TextContent>().lines[0].baseline, 20 + whole.lines[0].baseline, 1e-9);
}

TEST(BandSplitter, MemosThatDoNotSplitMoveWhole)
{
    struct Case {
        const char* name;
        int lines;
        double boxHeight;  // 0: as tall as the text
        bool suppressRepeated;
        double rotation;
    };
    // Every height lies between 100 and 200 px. That is more than the 100 px left below y 120 but
    // less than the 200 px of a page, so the memo can move whole.
    const Case cases[] = {
        {"every line fits above the page's end, the box does not", 2, 150, false, 0},
        {"a repeated value is decided where it prints whole", 8, 0, true, 0},
        {"a turned memo", 8, 0, false, 90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Splitting run(120, 20);
        const std::string text = numberedLines(c.lines);
        TextStyle style;
        style.rotation = c.rotation;
        const double height =
            c.boxHeight > 0 ? c.boxHeight : run.layouter.requiredHeight(text, TextStyle{}, 300);
        ASSERT_GT(height, 100);
        ASSERT_LT(height, 200);
        RenderedBand band;
        band.views.push_back(memo("Memo", text, 300, height));
        band.views.back().style = style;
        band.views.back().suppressRepeated = c.suppressRepeated;
        band.height = height;
        run.split(band);
        // Each memo moves whole to the top of page 1 rather than splitting.
        EXPECT_EQ(placements(run.cursor), (std::vector<Placed>{{"Memo", 1, 20}}));
        // A memo moved whole, unlike split pieces, goes through `finish`.
        EXPECT_EQ(run.finished, std::vector<std::string>{"Memo"});
    }
}

// The memo's height exceeds 2 × (bottom − 20), so it covers at least three pages. The neighbour is
// stretched to the same height beside it.
TEST(BandSplitter, AMemoBesideObjectsTallerThanAnyPageFillsEveryPage)
{
    // A table row: the long memo, and a cell, line or shape stretched to the row's height.
    enum class Beside { FramedCell, PlainCell, VerticalLine, Shape, Picture };
    struct Case {
        const char* name;
        Beside beside;
        bool besideFirst;  // drawn before the memo in the template
        int lines;
        double bottom;
        // Framed cells, lines and shapes get one continuation piece on each later page. A cell
        // without frame or fill and a picture get none.
        std::size_t remnantPieces;  // pieces of the neighbour after its first, per later page
    };
    const Case cases[] = {
        {"framed cell after the memo", Beside::FramedCell, false, 60, 220, 1},
        {"framed cell before the memo", Beside::FramedCell, true, 60, 220, 1},
        {"framed cell, a taller page", Beside::FramedCell, false, 200, 600, 1},
        {"cell without frame or fill", Beside::PlainCell, false, 60, 220, 0},
        {"vertical line", Beside::VerticalLine, false, 90, 300, 1},
        {"shape before the memo", Beside::Shape, true, 60, 220, 1},
        {"picture", Beside::Picture, false, 60, 220, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Splitting run(120, 20, c.bottom);
        const std::string text = numberedLines(c.lines);
        const TextStyle style;
        const double height = run.layouter.requiredHeight(text, style, 300);
        // With bottom 220 the memo must exceed 400 px, about 24 lines if lines are 17 px. All
        // seven cases use at least 60 lines.
        ASSERT_GT(height, 2 * (c.bottom - 20));
        RenderedView tall;
        switch (c.beside) {
        case Beside::FramedCell:
        case Beside::PlainCell:
            tall = memo("Beside", "1", 40, height);
            // A frame on all four sides is what gives the cell a continuation piece on later
            // pages.
            if (c.beside == Beside::FramedCell)
                tall.item.frame.left = tall.item.frame.right = tall.item.frame.top = tall.item.frame.bottom =
                    true;
            break;
        case Beside::VerticalLine:
            tall = shape("Beside", {0, 0, 0, height});
            tall.item.content = LineContent{};
            break;
        case Beside::Shape:
            tall = shape("Beside", {0, 0, 40, height});
            tall.item.content = ShapeContent{};
            break;
        case Beside::Picture:
            tall = shape("Beside", {0, 0, 40, height});
            tall.item.content = PictureContent{};
            break;
        }
        RenderedView body = memo("Memo", text, 300, height);
        // Places the memo at x 40, right of the 40 px-wide neighbour.
        body.geometry.box.x = 40;
        RenderedBand band;
        // `besideFirst` only swaps the order of the two views, so the result must not depend on
        // template order.
        band.views.push_back(c.besideFirst ? tall : body);
        band.views.push_back(c.besideFirst ? body : tall);
        band.height = height;
        run.split(band);

        const auto& pages = run.cursor.pages();
        // Vertical distance from one baseline to the next.
        const double step = run.layouter.lineHeight(style.font) + style.lineSpacing;
        std::string joined;
        for (std::size_t p = 0; p < pages.size(); ++p) {
            SCOPED_TRACE("page " + std::to_string(p));
            const auto pieces = testing::itemsNamed(pages[p], "Memo");
            ASSERT_EQ(pieces.size(), 1u);
            const TextContent& content = pieces[0]->as<TextContent>();
            ASSERT_FALSE(content.lines.empty());
            joined += (p > 0 ? "\n" : "") + content.text;
            for (const auto& item : pages[p].items)
                EXPECT_LE(item.box.bottom(), c.bottom + PageCursor::kEpsilon) << item.name;
            for (const auto& line : content.lines)
                EXPECT_LT(line.baseline, c.bottom);
            // A page the memo goes on from is full: its next line would not fit.
            if (p + 1 < pages.size()) {
                // If one more step still landed at or above the bottom, the page would have room
                // for another line, and the break would be too early.
                EXPECT_GT(content.lines.back().baseline + 2 * step, c.bottom);
            }
            if (p > 0) {
                EXPECT_DOUBLE_EQ(pieces[0]->box.y, 20);
            }
            const auto beside = testing::itemsNamed(pages[p], "Beside");
            // The neighbour's first part prints once, on page 0. Later pages get `remnantPieces`
            // of it.
            ASSERT_EQ(beside.size(), p == 0 ? 1u : c.remnantPieces);
            for (const PreparedItem* piece : beside) {
                EXPECT_DOUBLE_EQ(piece->box.y, p == 0 ? 120 : 20);
                if (piece->is<TextContent>()) {
                    // The cell's text prints only in its first piece; continuation pieces carry
                    // empty text.
                    EXPECT_EQ(piece->as<TextContent>().text, p == 0 ? "1" : "");
                }
                if (p > 0 && piece->is<LineContent>()) {  // the first is laid out by `finish`
                    EXPECT_DOUBLE_EQ(piece->as<LineContent>().from.y, piece->box.y);
                    EXPECT_DOUBLE_EQ(piece->as<LineContent>().to.y, piece->box.bottom());
                }
            }
        }
        EXPECT_EQ(joined, text);
        // Lines of about 17 px: every page but the last holds a page's worth of them.
        const std::size_t perPage = std::size_t((c.bottom - 20) / step);
        EXPECT_LE(pages.size(), 2 + std::size_t(c.lines) / perPage);
        // The cursor never ends below the last page's bottom.
        EXPECT_LE(run.cursor.y(), c.bottom + PageCursor::kEpsilon);
    }
}

}  // namespace
}  // namespace pt::engine::layout
