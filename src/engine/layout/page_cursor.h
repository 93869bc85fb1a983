#pragma once
// Where the engine writes: the page being laid out, the printable area of the report
// page being printed and its columns, the current position, and the marks where
// KeepTogether sections began, which move to the next page whole when it breaks. Items
// only ever go on the newest page, so the one before it is finished when a page opens:
// it is handed to the page sink then and dropped.

#include "engine/prepared/page_sink.h"
#include "engine/prepared/prepared_report.h"

#include <cstddef>
#include <exception>
#include <optional>
#include <vector>

namespace pt::engine::layout {

// The printable area of a report page, in px from the paper's top-left.
struct PageArea {
    double left = 0, top = 0, width = 0, bottom = 0;
    double footerReserve = 0;  // kept free above the bottom for the page's footers
    int columns = 1;
    double columnWidth = 0;
    std::vector<double> columnPositions;  // px from the left, where the page gives them
};

// A place on the pages laid out: the page, the number of items (and outline entries)
// already on it, the position.
struct PageMark {
    std::size_t page = 0;
    std::size_t item = 0;
    double y = 0;
    std::size_t outlineEntry = 0;
};

class PageCursor {
public:
    static constexpr double kEpsilon = kLayoutEpsilon;

    // A report page begins printing on this area: the first column, content from the
    // top. The position and the pages laid out stay.
    void setArea(PageArea area);
    const PageArea& area() const { return area_; }

    // Pages.
    // Finished pages go to `sink` (nullptr: the cursor keeps every page). An exception
    // from the sink reaches the caller as a PageSinkFailure.
    void handOverTo(PageSink* sink) { sink_ = sink; }
    void openPage(PreparedPage page);          // at the top of its first column
    void place(PreparedItem item);             // on the current page
    void addOutlineEntry(OutlineEntry entry);  // on the current page
    // Hands the pages still held over to the sink: the last one is finished too.
    void finishPages();
    // A pass that only counts pages keeps no items: pages stay empty, positions and
    // marks work as ever.
    void setKeepItems(bool keep) { keepItems_ = keep; }
    bool keepsItems() const { return keepItems_; }
    bool anyPage() const { return pageCount_ > 0; }
    std::size_t pageCount() const { return pageCount_; }
    std::size_t pageIndex() const { return pageCount_ == 0 ? 0 : pageCount_ - 1; }
    // The pages held: every page without a sink, else the one being laid out.
    const std::vector<PreparedPage>& pages() const { return pages_; }
    // The pages held, taken away; counting starts again from none.
    std::vector<PreparedPage> takePages();

    // The position.
    double y() const { return y_; }
    void moveTo(double y) { y_ = y; }
    double bottomLimit() const { return area_.bottom - area_.footerReserve; }
    double room() const { return bottomLimit() - y_; }
    // Content begins below the page's (or column's) headers; a page holding nothing
    // below them has nothing to gain from a break.
    void setContentTop(double y) { contentTop_ = y; }
    double contentTop() const { return contentTop_; }
    bool hasContent() const { return y_ > contentTop_ + kEpsilon; }

    // Columns of the report page.
    void setColumnTop(double y) { columnTop_ = y; }
    int column() const { return column_; }
    int columns() const { return area_.columns; }
    bool hasNextColumn() const { return column_ + 1 < area_.columns; }
    double columnWidth() const { return area_.columnWidth; }
    double columnOffset() const;
    void nextColumn();  // at the columns' top

    // KeepTogether sections. Sections may overlap without nesting (a header kept with
    // the first row inside a group kept together), so each is ended by its id.
    using KeepId = std::size_t;
    PageMark here() const;
    KeepId keepFrom(PageMark mark);
    KeepId keepHere() { return keepFrom(here()); }
    void endKeep();  // the innermost section ended
    void endKeep(KeepId id);
    // What the outermost section begun on this page below its headers holds, taken off
    // the page; the position goes back to where it began.
    struct KeptSection {
        PageMark from;
        std::vector<PreparedItem> items;
        std::vector<OutlineEntry> outline;
        double height = 0;
    };
    std::optional<KeptSection> liftKeptSection();
    // The lifted section at the position on the page opened since, its marks with it.
    void dropKeptSection(KeptSection section);

private:
    void handOverHeld();

    std::vector<PreparedPage> pages_;  // the newest pages, up to page pageIndex()
    std::size_t pageCount_ = 0;
    PageSink* sink_ = nullptr;
    PageArea area_;
    double y_ = 0;
    double contentTop_ = 0;
    double columnTop_ = 0;
    int column_ = 0;
    struct KeepMark {
        KeepId id = 0;
        PageMark at;
    };
    std::vector<KeepMark> keepMarks_;  // in the order they began
    KeepId nextKeep_ = 0;
    bool keepItems_ = true;
};

// What a page sink threw, carried through preparation untouched, so that it is not taken
// for an error of the report. Not a std::exception: a script's try block lets it pass.
struct PageSinkFailure {
    std::exception_ptr error;
};

// Moves an item already laid out to another place.
void offsetItem(PreparedItem& item, double dx, double dy);

}  // namespace pt::engine::layout
