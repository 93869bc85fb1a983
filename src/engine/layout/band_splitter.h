#pragma once
// Places a band that does not fit in the room left on the page and may split: the
// objects that fit print here, the others move to the next page, and a memo reaching
// below the page's end breaks between its lines and goes on on the next page. An object
// taller than any page prints in parts: its content where it starts, its frame, line or
// shape on the pages the band's other parts take.

#include "engine/layout/page_cursor.h"
#include "engine/layout/rendered_band.h"
#include "engine/script/step_budget.h"
#include "engine/text/text_layouter.h"

#include <functional>
#include <map>
#include <vector>

namespace pt::engine::layout {

class BandSplitter {
public:
    struct Hooks {
        std::function<void(RenderedView&)> finish;  // lays out a view placed whole at its page box
        std::function<void()> breakPage;            // opens the next page or column
    };

    BandSplitter(const TextLayouter& layouter, script::StepBudget& budget, PageCursor& cursor, Hooks hooks);

    // Places the band's views from the cursor's position, `x` px from the paper's left,
    // across as many pages as they take; the cursor ends below the band's last part.
    // Work grows with the band's lines and pages: each memo is laid out once.
    void split(RenderedBand& band, double x);

private:
    // The lines of a memo that runs across a page break, laid out once at its full
    // height and handed out page by page.
    struct SplitText {
        TextContent format;           // the laid-out memo without its text and lines
        std::vector<TextLine> lines;  // positions relative to the band's top; moved out as printed
        std::vector<double> tops;     // of each line's box, band-relative
        std::vector<double> bottoms;
        std::size_t next = 0;  // first line not printed yet
    };
    // What became of a view on one page.
    struct Placement {
        bool placed = false;   // some of it printed here
        bool again = false;    // some of it goes on on the next page
        bool remnant = false;  // what goes on is only its frame, line or shape
        bool tall = false;     // taller than any page and not placed yet: see placeTall
    };

    Placement placeView(RenderedView& view, double consumed, double pageEnd, double dy, bool forced);
    void placeWhole(RenderedView& view, double dy);
    // Prints the part of a view taller than any page down to `pageEnd`; true when its
    // frame, line or shape goes on below.
    bool placeTall(RenderedView& view, double pageEnd, double dy);
    // The part of a tall view's box from `from` to `to`, band-relative, on this page.
    void placeRemnant(const PreparedItem& whole, double from, double to, double dy);
    bool tallerThanAnyPage(const RenderedView& view) const;
    SplitText& startSplit(RenderedView& view);
    // The end of the lines of a split memo that fit above `pageEnd`.
    std::size_t linesEnd(const SplitText& split, double pageEnd) const;
    // Prints lines [split.next, end) of a memo in the part of its box from `from` to `to`.
    void emitLines(const RenderedView& view, SplitText& split, std::size_t end, double from, double to,
                   double dy);
    // Where the next page's part of the band begins, band-relative.
    double nextCut(const std::vector<RenderedView*>& later, double pageEnd) const;

    const TextLayouter& layouter_;
    script::StepBudget& budget_;
    PageCursor& cursor_;
    Hooks hooks_;
    double x_ = 0;
    std::map<const RenderedView*, SplitText> splits_;
    // Tall views whose content printed: the item their later parts are cut from.
    std::map<const RenderedView*, PreparedItem> remnants_;
};

}  // namespace pt::engine::layout
