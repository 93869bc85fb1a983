#include "engine/layout/band_splitter.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

namespace pt::engine::layout {

namespace {

constexpr double kEpsilon = PageCursor::kEpsilon;

bool splittable(const RenderedView& view)
{
    // A repeated value shown empty is decided once, when it is placed whole.
    return view.isText && view.style.rotation == 0 && !view.suppressRepeated;
}

// What of a tall view goes on below its first part: a memo's frame and fill, a line or a
// shape. A picture, barcode or check box prints once.
std::optional<PreparedItem> remnantOf(const RenderedView& view)
{
    PreparedItem rest = view.item;
    if (view.isText) {
        if (!rest.frame.any() && rest.fill.isNone())
            return std::nullopt;
        rest.content = TextContent{};
        return rest;
    }
    if (rest.is<LineContent>() || rest.is<ShapeContent>())
        return rest;
    return std::nullopt;
}

}  // namespace

BandSplitter::BandSplitter(const TextLayouter& layouter, script::StepBudget& budget, PageCursor& cursor,
                           Hooks hooks)
    : layouter_(layouter), budget_(budget), cursor_(cursor), hooks_(std::move(hooks))
{
}

void BandSplitter::split(RenderedBand& band, double x)
{
    x_ = x;
    splits_.clear();
    remnants_.clear();
    std::vector<RenderedView*> pending;
    for (auto& view : band.views)
        if (!view.subreport)
            pending.push_back(&view);
    std::stable_sort(pending.begin(), pending.end(), [](const RenderedView* a, const RenderedView* b) {
        return a->geometry.box.y < b->geometry.box.y;
    });

    double consumed = 0;  // band height already placed on earlier pages
    bool cut = false;     // a view was cut at a page's end
    while (true) {
        const double pageEnd = consumed + cursor_.room();
        const double dy = cursor_.y() - consumed;  // band-relative to page
        std::vector<Placement> placements;
        placements.reserve(pending.size());
        bool placedAny = false;
        bool waiting = false;  // a view ahead of this one waits for a later page or part
        for (RenderedView* view : pending) {
            // An object taller than a whole page prints where it starts rather than never.
            const bool forced = !placedAny && !cursor_.hasContent() && !waiting;
            placements.push_back(placeView(*view, consumed, pageEnd, dy, forced));
            const Placement& placement = placements.back();
            placedAny = placedAny || placement.placed;
            waiting = waiting || placement.tall || (placement.again && !placement.remnant);
        }
        // A view taller than any page moves on while nothing of the band printed here;
        // else it prints from where it starts, beside what did.
        const bool moveTall = !placedAny && cursor_.hasContent();
        std::vector<RenderedView*> later;
        bool goesOn = false;  // more than frames, lines and shapes of tall views remains
        for (std::size_t i = 0; i < pending.size(); ++i) {
            Placement& placement = placements[i];
            if (placement.tall) {
                if (moveTall) {
                    splits_.erase(pending[i]);  // laid out again where it prints
                    placement.again = true;
                } else {
                    placement.again = placeTall(*pending[i], pageEnd, dy);
                    placement.remnant = true;
                    cut = true;
                }
            }
            if (placement.again) {
                later.push_back(pending[i]);
                goesOn = goesOn || !placement.remnant;
            }
        }
        if (!goesOn) {
            // Once split, the band's empty foot does not push past the page's end; nor do
            // the frames, lines and shapes of tall views with nothing else beside them.
            remnants_.clear();
            const double y = cursor_.y();
            const double rest = std::max(0.0, band.height - consumed);
            cursor_.moveTo(consumed > 0 || cut ? std::min(y + rest, std::max(y, cursor_.bottomLimit()))
                                               : y + rest);
            return;
        }
        consumed = std::max(consumed, nextCut(later, pageEnd));
        pending = std::move(later);
        hooks_.breakPage();
    }
}

BandSplitter::Placement BandSplitter::placeView(RenderedView& view, double consumed, double pageEnd,
                                                double dy, bool forced)
{
    const Rect& box = view.geometry.box;
    if (auto remnant = remnants_.find(&view); remnant != remnants_.end()) {
        const double from = std::max(box.y, consumed);
        const double to = std::min(box.bottom(), pageEnd);
        if (to > from + kEpsilon)
            placeRemnant(remnant->second, from, to, dy);
        const bool again = box.bottom() > pageEnd + kEpsilon;
        if (!again)
            remnants_.erase(remnant);
        return {false, again, true, false};
    }
    const bool fitsHere = box.bottom() <= pageEnd + kEpsilon;
    const bool tall = !fitsHere && box.y < pageEnd && tallerThanAnyPage(view);
    auto started = splits_.find(&view);
    if (started == splits_.end() && !fitsHere && splittable(view) && box.y < pageEnd) {
        // A memo reaching below the page's end breaks between its lines.
        SplitText& split = startSplit(view);
        const std::size_t end = linesEnd(split, pageEnd);
        if (end < split.bottoms.size()) {
            Placement placement{false, true};
            if (end > split.next) {
                emitLines(view, split, end, box.y, std::max(pageEnd, split.bottoms[end - 1]), dy);
                placement.placed = true;
            }
            return placement;
        }
        if (tall)
            return {false, false, false, true};  // its lines print where its box starts
        splits_.erase(&view);                    // every line fits: the box moves or prints whole
    } else if (started != splits_.end()) {
        SplitText& split = started->second;
        const std::size_t end = linesEnd(split, pageEnd);
        const bool last = end == split.bottoms.size();
        Placement placement{false, !last};
        if (end > split.next || last) {
            const double from = std::max(box.y, consumed);
            const double lowest = std::max(pageEnd, split.bottoms[end > 0 ? end - 1 : 0]);
            const double to = std::max(from, last ? std::min(box.bottom(), lowest) : lowest);
            emitLines(view, split, end, from, to, dy);
            placement.placed = true;
        }
        if (last)
            splits_.erase(started);
        return placement;
    }
    if (tall)
        return {false, false, false, true};
    if (fitsHere || forced) {
        placeWhole(view, dy);
        return {true, false};
    }
    return {false, true};
}

void BandSplitter::placeWhole(RenderedView& view, double dy)
{
    view.item.box = view.geometry.box;
    view.item.box.x += x_;
    view.item.box.y += dy;
    hooks_.finish(view);
    cursor_.place(view.item);
}

bool BandSplitter::placeTall(RenderedView& view, double pageEnd, double dy)
{
    const Rect& box = view.geometry.box;
    if (auto split = splits_.find(&view); split != splits_.end()) {
        emitLines(view, split->second, split->second.lines.size(), box.y, pageEnd, dy);
        splits_.erase(split);
    } else {
        // Cut at the page's end, as a band that may not split is.
        view.item.box = {box.x + x_, box.y + dy, box.w, pageEnd - box.y};
        hooks_.finish(view);
        cursor_.place(view.item);
    }
    std::optional<PreparedItem> rest = remnantOf(view);
    if (!rest)
        return false;
    rest->box = {box.x + x_, box.y, box.w, box.h};  // band-relative; each part takes its slice
    remnants_.insert_or_assign(&view, std::move(*rest));
    return true;
}

void BandSplitter::placeRemnant(const PreparedItem& whole, double from, double to, double dy)
{
    PreparedItem piece = whole;
    piece.box.y = from + dy;
    piece.box.h = to - from;
    if (piece.is<LineContent>()) {
        auto& line = piece.as<LineContent>();
        line.from = {piece.box.x, piece.box.y};
        line.to = {piece.box.right(), piece.box.bottom()};
    }
    cursor_.place(std::move(piece));
}

bool BandSplitter::tallerThanAnyPage(const RenderedView& view) const
{
    return view.geometry.box.h > cursor_.bottomLimit() - cursor_.contentTop() + kEpsilon;
}

BandSplitter::SplitText& BandSplitter::startSplit(RenderedView& view)
{
    const TextStyle& style = view.style;
    const Rect& box = view.geometry.box;
    // Laid out here rather than finished: a memo that fits whole after all is finished
    // once where it prints.
    SplitText split;
    split.format = layouter_.layoutContent(view.text, style, Rect{box.x + x_, box.y, box.w, box.h});
    split.lines = std::move(split.format.lines);
    split.format.lines.clear();
    split.format.text.clear();
    budget_.spend(split.lines.size());
    split.format.number = view.number;
    split.format.numberFormat = view.numberFormat;
    const double lineHeight = layouter_.lineHeight(style.font);
    const std::size_t n = split.lines.size();
    const double textHeight = double(n) * lineHeight + double(n > 0 ? n - 1 : 0) * style.lineSpacing;
    double top = box.y + style.gapY;
    if (style.vAlign == VAlign::Bottom)
        top = box.bottom() - style.gapY - textHeight;
    else if (style.vAlign == VAlign::Center)
        top = box.y + (box.h - textHeight) / 2;
    const double ascent = n > 0 ? split.lines.front().baseline - top : 0;
    split.tops.reserve(n);
    split.bottoms.reserve(n);
    for (const auto& line : split.lines) {
        split.tops.push_back(line.baseline - ascent);
        split.bottoms.push_back(line.baseline - ascent + lineHeight);
    }
    return splits_.insert_or_assign(&view, std::move(split)).first->second;
}

std::size_t BandSplitter::linesEnd(const SplitText& split, double pageEnd) const
{
    std::size_t end = split.next;
    while (end < split.bottoms.size() && split.bottoms[end] <= pageEnd + kEpsilon)
        ++end;
    if (end == split.next && end < split.bottoms.size() && !cursor_.hasContent())
        ++end;  // a page too short for one line still takes one
    return end;
}

void BandSplitter::emitLines(const RenderedView& view, SplitText& split, std::size_t end, double from,
                             double to, double dy)
{
    PreparedItem piece = view.item;
    piece.box = view.geometry.box;
    piece.box.x += x_;
    piece.box.y = from + dy;
    piece.box.h = to - from;
    TextContent content = split.format;
    // Each line prints once: it moves to its page.
    content.lines.assign(std::make_move_iterator(split.lines.begin() + std::ptrdiff_t(split.next)),
                         std::make_move_iterator(split.lines.begin() + std::ptrdiff_t(end)));
    for (auto& line : content.lines) {
        if (&line != &content.lines.front())
            content.text += '\n';
        content.text += line.text;
        line.baseline += dy;
        for (auto& run : line.runs)
            for (auto& g : run.glyphs)
                g.y += dy;
    }
    piece.content = std::move(content);
    cursor_.place(std::move(piece));
    split.next = end;
}

double BandSplitter::nextCut(const std::vector<RenderedView*>& later, double pageEnd) const
{
    double cut = pageEnd;
    for (const RenderedView* view : later) {
        if (remnants_.contains(view))
            continue;  // a tall view's frame goes on beside whatever part comes next
        auto split = splits_.find(view);
        // A memo cut between its lines goes on from its next line, its gap above.
        const double from = split == splits_.end()
                                ? view->geometry.box.y
                                : split->second.tops[split->second.next] - view->style.gapY;
        cut = std::min(cut, from);
    }
    return cut;
}

}  // namespace pt::engine::layout
