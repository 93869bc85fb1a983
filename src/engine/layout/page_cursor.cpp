/*
 * Holds the pages being laid out and the write position, hands finished pages to the sink, and
 * moves KeepTogether sections between pages. here() records marks as item and outline counts.
 * liftKeptSection cuts the page back to the outermost mark. After a new page opens,
 * dropKeptSection appends the cut items at the new position and rebases the marks inside them.
 * offsetItem shifts every coordinate an item's content holds.
 */
#include "engine/layout/page_cursor.h"

#include <algorithm>
#include <iterator>
#include <type_traits>
#include <utility>
#include <variant>

namespace pt::engine::layout {

namespace {

// Moves the baseline, the left edge and every glyph position of each line by the same amount.
void offsetTextLines(std::vector<TextLine>& lines, double dx, double dy)
{
    for (auto& line : lines) {
        line.baseline += dy;
        line.left += dx;
        for (auto& run : line.runs)
            for (auto& g : run.glyphs) {
                g.x += dx;
                g.y += dy;
            }
    }
}

}  // namespace

void offsetItem(PreparedItem& item, double dx, double dy)
{
    item.box.x += dx;
    item.box.y += dy;
    // Each content kind keeps coordinates of its own beside item.box, so each is shifted here;
    // other kinds move only with their box.
    std::visit(
        [&](auto& c) {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, TextContent>) {
                offsetTextLines(c.lines, dx, dy);
            } else if constexpr (std::is_same_v<T, LineContent>) {
                c.from.x += dx;
                c.from.y += dy;
                c.to.x += dx;
                c.to.y += dy;
            } else if constexpr (std::is_same_v<T, PictureContent>) {
                c.placement.x += dx;
                c.placement.y += dy;
            } else if constexpr (std::is_same_v<T, BarcodeContent>) {
                for (auto& r : c.bars) {
                    r.x += dx;
                    r.y += dy;
                }
                for (auto& h : c.hexagons) {
                    h.center.x += dx;
                    h.center.y += dy;
                }
                for (auto& r : c.rings) {
                    r.center.x += dx;
                    r.center.y += dy;
                }
                offsetTextLines(c.textLines, dx, dy);
            }
        },
        item.content);
}

void PageCursor::setArea(PageArea area)
{
    area_ = std::move(area);
    // A column count below 1 is taken as 1, so columnOffset and hasNextColumn always see at least
    // one column.
    area_.columns = area_.columns < 1 ? 1 : area_.columns;
    contentTop_ = 0;
    columnTop_ = 0;
    column_ = 0;
}

void PageCursor::openPage(PreparedPage page)
{
    // The held pages go to the sink before the push, so with a sink only the newly opened page
    // remains held.
    handOverHeld();
    pages_.push_back(std::move(page));
    ++pageCount_;
    y_ = area_.top;
    column_ = 0;
}

void PageCursor::finishPages() { handOverHeld(); }

void PageCursor::handOverHeld()
{
    if (!sink_)
        return;
    for (PreparedPage& page : pages_) {
        try {
            sink_->takePage(std::move(page));
        } catch (...) {
            // Any exception from the sink, whatever its type, is wrapped so that callers can tell
            // it from a report error.
            throw PageSinkFailure{std::current_exception()};
        }
    }
    pages_.clear();
}

void PageCursor::place(PreparedItem item)
{
    if (!keepItems_)
        return;
    // Precondition: a page has been opened, since pages_.back() is used without a check.
    pages_.back().items.push_back(std::move(item));
}

void PageCursor::addOutlineEntry(OutlineEntry entry)
{
    if (!keepItems_ || pages_.empty())
        return;
    pages_.back().outline.push_back(std::move(entry));
}

std::vector<PreparedPage> PageCursor::takePages()
{
    // Resetting the count makes pageIndex and anyPage start over; the exchange leaves pages_
    // empty.
    pageCount_ = 0;
    return std::exchange(pages_, {});
}

double PageCursor::columnOffset() const
{
    if (area_.columns <= 1)
        return 0;
    // Explicit positions win where given. Example: 3 columns, columnWidth 200, no positions:
    // column 2 sits at offset 400.
    if (std::size_t(column_) < area_.columnPositions.size())
        return area_.columnPositions[std::size_t(column_)];
    return column_ * area_.columnWidth;
}

void PageCursor::nextColumn()
{
    ++column_;
    // The new column starts at the top recorded by setColumnTop, below the page's headers.
    y_ = columnTop_;
}

PageMark PageCursor::here() const
{
    if (pages_.empty())
        return {pageIndex(), 0, y_, 0};
    return {pageIndex(), pages_.back().items.size(), y_, pages_.back().outline.size()};
}

PageCursor::KeepId PageCursor::keepFrom(PageMark mark)
{
    keepMarks_.push_back({nextKeep_, mark});
    // Ids grow by one per section and are not reused here, so ending one by id cannot end a later
    // one.
    return nextKeep_++;
}

void PageCursor::endKeep()
{
    if (!keepMarks_.empty())
        keepMarks_.pop_back();
}

void PageCursor::endKeep(KeepId id)
{
    // Removes that mark wherever it sits, since sections may overlap without nesting.
    std::erase_if(keepMarks_, [id](const KeepMark& mark) { return mark.id == id; });
}

std::optional<PageCursor::KeptSection> PageCursor::liftKeptSection()
{
    if (pages_.empty())
        return std::nullopt;
    const std::size_t page = pageIndex();
    const PageMark* outer = nullptr;
    // Among the marks on the current page below the content top, picks the one with the fewest
    // items before it, which is the earliest section and takes the later ones with it; a section
    // begun at the content top gains nothing by moving.
    for (const auto& mark : keepMarks_)
        if (mark.at.page == page && mark.at.y > contentTop_ + kEpsilon &&
            (!outer || mark.at.item < outer->item))
            outer = &mark.at;
    if (!outer)
        return std::nullopt;
    KeptSection section;
    section.from = *outer;
    auto& items = pages_.back().items;
    const auto first = items.begin() + std::ptrdiff_t(section.from.item);
    section.items.assign(std::make_move_iterator(first), std::make_move_iterator(items.end()));
    items.erase(first, items.end());
    auto& outline = pages_.back().outline;
    const auto firstEntry =
        outline.begin() + std::ptrdiff_t(std::min(section.from.outlineEntry, outline.size()));
    section.outline.assign(std::make_move_iterator(firstEntry), std::make_move_iterator(outline.end()));
    outline.erase(firstEntry, outline.end());
    // y goes back to the section's start, so the page closes as if the section never printed.
    section.height = y_ - section.from.y;
    y_ = section.from.y;
    return section;
}

void PageCursor::dropKeptSection(KeptSection section)
{
    auto& items = pages_.back().items;
    const std::size_t base = items.size();
    // dy maps the section's old start onto the new position. Example: from.y 600 and y_ 120 below
    // the new headers give dy -480, so an item at 650 lands at 170.
    const double dy = y_ - section.from.y;
    for (auto& item : section.items) {
        offsetItem(item, 0, dy);
        items.push_back(std::move(item));
    }
    auto& outline = pages_.back().outline;
    const std::size_t outlineBase = outline.size();
    for (auto& entry : section.outline) {
        entry.y += dy;
        outline.push_back(std::move(entry));
    }
    // Marks inside the section follow its items, rebased from the old page's counts onto this
    // page's. Example: section from item 10 onto a page holding 4 items: a mark at item 12 becomes
    // 6.
    for (auto& [id, mark] : keepMarks_)
        if (mark.page == section.from.page && mark.item >= section.from.item) {
            mark.page = pageIndex();
            mark.item = base + (mark.item - section.from.item);
            mark.outlineEntry = outlineBase + (mark.outlineEntry - section.from.outlineEntry);
            mark.y += dy;
        }
    y_ += section.height;
}

}  // namespace pt::engine::layout
