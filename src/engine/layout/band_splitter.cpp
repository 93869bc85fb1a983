#include "engine/layout/band_splitter.h"

#include <algorithm>
#include <utility>

namespace pt::engine::layout {

namespace {

constexpr double kEpsilon = PageCursor::kEpsilon;

bool splittable(const RenderedView& view)
{
    // A repeated value shown empty is decided once, when it is placed whole.
    return view.isText && view.style.rotation == 0 && !view.suppressRepeated;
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
    std::vector<RenderedView*> pending;
    for (auto& view : band.views)
        if (!view.subreport)
            pending.push_back(&view);
    std::stable_sort(pending.begin(), pending.end(), [](const RenderedView* a, const RenderedView* b) {
        return a->geometry.box.y < b->geometry.box.y;
    });

    double consumed = 0;  // band height already placed on earlier pages
    while (true) {
        const double pageEnd = consumed + cursor_.room();
        const double dy = cursor_.y() - consumed;  // band-relative to page
        std::vector<RenderedView*> later;
        bool placedAny = false;
        for (RenderedView* view : pending) {
            // An object taller than a whole page prints where it starts rather than never.
            const bool forced = !placedAny && !cursor_.hasContent() && later.empty();
            const Placement placement = placeView(*view, consumed, pageEnd, dy, forced);
            placedAny = placedAny || placement.placed;
            if (placement.again)
                later.push_back(view);
        }
        if (later.empty()) {
            // Once split, the band's empty foot does not push past the page's end.
            const double y = cursor_.y();
            const double rest = std::max(0.0, band.height - consumed);
            cursor_.moveTo(consumed > 0 ? std::min(y + rest, std::max(y, cursor_.bottomLimit())) : y + rest);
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
    const bool fitsHere = box.bottom() <= pageEnd + kEpsilon;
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
        splits_.erase(&view);  // every line fits: the box moves or prints whole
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
        return placement;
    }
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

BandSplitter::SplitText& BandSplitter::startSplit(RenderedView& view)
{
    const TextStyle& style = view.style;
    const Rect& box = view.geometry.box;
    // Laid out here rather than finished: a memo that fits whole after all is finished
    // once where it prints.
    SplitText split;
    split.full = layouter_.layoutContent(view.text, style, Rect{box.x + x_, box.y, box.w, box.h});
    budget_.spend(split.full.lines.size());
    split.full.number = view.number;
    split.full.numberFormat = view.numberFormat;
    const double lineHeight = layouter_.lineHeight(style.font);
    const std::size_t n = split.full.lines.size();
    const double textHeight = double(n) * lineHeight + double(n > 0 ? n - 1 : 0) * style.lineSpacing;
    double top = box.y + style.gapY;
    if (style.vAlign == VAlign::Bottom)
        top = box.bottom() - style.gapY - textHeight;
    else if (style.vAlign == VAlign::Center)
        top = box.y + (box.h - textHeight) / 2;
    const double ascent = n > 0 ? split.full.lines.front().baseline - top : 0;
    for (const auto& line : split.full.lines) {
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
    TextContent content = split.full;
    content.lines.assign(split.full.lines.begin() + std::ptrdiff_t(split.next),
                         split.full.lines.begin() + std::ptrdiff_t(end));
    content.text.clear();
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
