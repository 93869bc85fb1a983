// Printing one band: evaluating its objects, placing it (or splitting it) on the page,
// then its subreports and its child band.

#include "engine/layout/report_builder.h"

#include "base/errors.h"
#include "base/strings.h"
#include "engine/script/variant_ops.h"

#include <algorithm>
#include <map>

namespace pt::engine::layout {

bool ReportBuilder::bandVisible(const model::Band& band) const
{
    if (const Variant* v = overrides_.find(band, "Visible"))
        return script::toBoolean(*v, interpreter_.rules());
    return band.visible;
}

double ReportBuilder::bandHeight(const model::Band& band) const
{
    if (const Variant* v = overrides_.find(band, "Height"))
        return script::toDouble(*v, interpreter_.rules());
    return band.height;
}

ReportBuilder::RenderedBand ReportBuilder::renderBand(const model::Band& band, double width, bool withEvents)
{
    RenderedBand out;
    std::vector<PlacedObject> geometry;
    for (const auto& view : band.views) {
        currentObject_ = view->name;
        if (withEvents)
            callEvent(*view, "OnBeforePrint");
        if (auto rendered = renderer_.render(*view)) {
            geometry.push_back(rendered->geometry);
            out.views.push_back(std::move(*rendered));
        }
    }
    currentObject_ = band.name;
    alignHorizontally(geometry, width);
    out.height = stretchBand(geometry, bandHeight(band), band.stretched);
    for (std::size_t i = 0; i < geometry.size(); ++i)
        out.views[i].geometry = geometry[i];
    return out;
}

void ReportBuilder::emitBand(const model::Band& band, RenderedBand& rendered, double x, double y, double width)
{
    auto& items = out_.pages.back().items;
    if (!band.fill.backColor.isNone() || band.frame.any()) {
        PreparedItem background;
        background.name = band.name;
        background.box = {x, y, width, rendered.height};
        background.fill = band.fill.backColor;
        background.frame = band.frame;
        background.content = TextContent{};
        items.push_back(std::move(background));
    }
    for (auto& view : rendered.views) {
        if (view.subreport)
            continue;
        view.item.box = view.geometry.box;
        view.item.box.x += x;
        view.item.box.y += y;
        currentObject_ = view.item.name;
        renderer_.finish(view);
        items.push_back(view.item);
    }
}

bool ReportBuilder::printBand(const model::Band& band, double widthOverride)
{
    // Child bands naming each other in a ring, or a script showing the band that is
    // printing, would never end.
    constexpr int kMaxNesting = 64;
    struct Nesting {
        int& depth;
        explicit Nesting(int& d) : depth(d) { ++depth; }
        ~Nesting() { --depth; }
    } nesting(bandDepth_);
    if (bandDepth_ > kMaxNesting)
        throw pt::Exception("Bands nest too deeply at " + band.name);
    currentObject_ = band.name;
    if (!bandVisible(band)) {
        if (band.printChildIfInvisible)
            printChild(band);
        return false;
    }
    callEvent(band, "OnBeforePrint");
    if (!bandVisible(band)) {
        if (band.printChildIfInvisible)
            printChild(band);
        return false;
    }
    const bool fullWidth = band.kind == model::BandKind::ReportTitle ||
                           band.kind == model::BandKind::ReportSummary ||
                           band.kind == model::BandKind::PageHeader || band.kind == model::BandKind::PageFooter;
    const double width = widthOverride > 0 ? widthOverride : fullWidth ? frame_.width : frame_.columnWidth;
    RenderedBand rendered = renderBand(band, width);
    const bool fits = startingPage_ || curY_ + rendered.height <= bottomLimit() + kEpsilon;
    const bool canBreak = pageHasContent() || frame_.column + 1 < frame_.columns;
    if (!fits && band.allowSplit) {
        const double x = frame_.left + (fullWidth ? 0 : columnOffset()) + xOffset_;
        lastBandTop_ = curY_;
        emitSplit(band, rendered, x);
    } else {
        if (!fits && canBreak) {
            breakPageFor(band);
            rendered = renderBand(band, width, false);  // again for the new page, events ran once
        }
        const double x = frame_.left + (fullWidth ? 0 : columnOffset()) + xOffset_;
        const double top = curY_;
        lastBandTop_ = top;
        // Taller than a whole page and not allowed to split: what reaches below the
        // page's bottom is cut off rather than drawn over the footer and off the paper.
        if (!startingPage_ && top + rendered.height > bottomLimit() + kEpsilon)
            clipBand(rendered, std::max(0.0, bottomLimit() - top));
        emitBand(band, rendered, x, top, width);
        curY_ += rendered.height;
        syncState();
        printSubreports(rendered, top, x);
    }
    lastPrintedBand_ = &band;
    callEvent(band, "OnAfterPrint");
    if (!model::isDataBand(band.kind))
        aggregates_.resetAfter(band);
    printChild(band);
    return true;
}

void ReportBuilder::breakPageFor(const model::Band& band)
{
    const model::Band* saved = breakingBand_;
    breakingBand_ = &band;
    newPage();
    breakingBand_ = saved;
}

namespace {

// Cuts a rendered band to `height`: objects starting below it are dropped, the others
// end at it.
void clipViews(std::vector<RenderedView>& views, double& bandHeight, double height)
{
    std::erase_if(views, [&](const RenderedView& v) { return v.geometry.box.y >= height - 0.01; });
    for (auto& view : views)
        view.geometry.box.h = std::min(view.geometry.box.h, height - view.geometry.box.y);
    bandHeight = height;
}

// The lines of a memo that runs across a page break, laid out once at its full height
// and handed out page by page.
struct SplitText {
    TextContent full;            // positions relative to the band's top
    std::vector<double> tops;    // of each line's box, band-relative
    std::vector<double> bottoms;
    std::size_t next = 0;        // first line not printed yet
};

bool splittable(const RenderedView& view)
{
    // A repeated value shown empty is decided once, when it is placed whole.
    return view.isText && view.style.rotation == 0 && !view.suppressRepeated;
}

}  // namespace

void ReportBuilder::clipBand(RenderedBand& rendered, double height)
{
    clipViews(rendered.views, rendered.height, height);
}

void ReportBuilder::emitSplit(const model::Band& band, RenderedBand& rendered, double x)
{
    std::vector<RenderedView*> pending;
    for (auto& view : rendered.views)
        if (!view.subreport)
            pending.push_back(&view);
    std::stable_sort(pending.begin(), pending.end(), [](const RenderedView* a, const RenderedView* b) {
        return a->geometry.box.y < b->geometry.box.y;
    });
    std::map<const RenderedView*, SplitText> splits;
    auto startSplit = [&](RenderedView& view) -> SplitText& {
        const TextStyle& style = view.style;
        const Rect& box = view.geometry.box;
        // Laid out here rather than finished: a memo that fits whole after all is
        // finished once where it prints.
        SplitText split;
        split.full = layouter_.layoutContent(view.text, style, Rect{box.x + x, box.y, box.w, box.h});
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
        return splits.emplace(&view, std::move(split)).first->second;
    };
    // Prints lines [split.next, end) of a memo in the part of its box on this page.
    auto emitLines = [&](RenderedView& view, SplitText& split, std::size_t end, double from, double to,
                         double dy) {
        PreparedItem piece = view.item;
        piece.box = view.geometry.box;
        piece.box.x += x;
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
        out_.pages.back().items.push_back(std::move(piece));
        split.next = end;
    };

    // The end of the lines of a split memo that fit above `pageEnd`.
    auto linesEnd = [&](const SplitText& split, double pageEnd) {
        std::size_t end = split.next;
        while (end < split.bottoms.size() && split.bottoms[end] <= pageEnd + kEpsilon)
            ++end;
        if (end == split.next && end < split.bottoms.size() && !pageHasContent())
            ++end;  // a page too short for one line still takes one
        return end;
    };

    double consumed = 0;  // band height already placed on earlier pages
    while (true) {
        const double room = bottomLimit() - curY_;
        const double pageEnd = consumed + room;
        const double dy = curY_ - consumed;  // band-relative to page
        std::vector<RenderedView*> later;
        bool placedAny = false;
        for (RenderedView* view : pending) {
            const Rect& box = view->geometry.box;
            const bool fitsHere = box.bottom() <= pageEnd + kEpsilon;
            // An object taller than a whole page prints where it starts rather than never.
            const bool forced = !placedAny && !pageHasContent() && later.empty();
            auto started = splits.find(view);
            if (started == splits.end() && !fitsHere && splittable(*view) && box.y < pageEnd) {
                // A memo reaching below the page's end breaks between its lines.
                SplitText& split = startSplit(*view);
                const std::size_t end = linesEnd(split, pageEnd);
                if (end < split.bottoms.size()) {
                    if (end > split.next) {
                        emitLines(*view, split, end, box.y, std::max(pageEnd, split.bottoms[end - 1]), dy);
                        placedAny = true;
                    }
                    later.push_back(view);
                    continue;
                }
                splits.erase(view);  // every line fits: the box moves or prints whole
            } else if (started != splits.end()) {
                SplitText& split = started->second;
                const std::size_t end = linesEnd(split, pageEnd);
                const bool last = end == split.bottoms.size();
                if (end > split.next || last) {
                    const double from = std::max(box.y, consumed);
                    const double lowest = std::max(pageEnd, split.bottoms[end > 0 ? end - 1 : 0]);
                    const double to = std::max(from, last ? std::min(box.bottom(), lowest) : lowest);
                    emitLines(*view, split, end, from, to, dy);
                    placedAny = true;
                }
                if (!last)
                    later.push_back(view);
                continue;
            }
            if (fitsHere || forced) {
                view->item.box = box;
                view->item.box.x += x;
                view->item.box.y += dy;
                currentObject_ = view->item.name;
                renderer_.finish(*view);
                out_.pages.back().items.push_back(view->item);
                placedAny = true;
            } else {
                later.push_back(view);
            }
        }
        if (later.empty()) {
            // Once split, the band's empty foot does not push past the page's end.
            const double rest = std::max(0.0, rendered.height - consumed);
            curY_ = consumed > 0 ? std::min(curY_ + rest, std::max(curY_, bottomLimit())) : curY_ + rest;
            syncState();
            return;
        }
        double cut = pageEnd;
        for (const RenderedView* view : later) {
            auto split = splits.find(view);
            // A memo cut between its lines goes on from its next line, its gap above.
            const double from = split == splits.end()
                                    ? view->geometry.box.y
                                    : split->second.tops[split->second.next] - view->style.gapY;
            cut = std::min(cut, from);
        }
        consumed = std::max(consumed, cut);
        pending = std::move(later);
        breakPageFor(band);
    }
}

void ReportBuilder::printChild(const model::Band& band)
{
    if (band.child.empty())
        return;
    for (const auto& page : report_.pages)
        for (const auto& b : page->bands)
            if (b.get() == &band) {
                if (const model::Band* child = findChildBand(*page, band))
                    printBand(*child);
                return;
            }
}

void ReportBuilder::printSubreports(const RenderedBand& rendered, double bandTop, double bandLeft)
{
    double lowest = curY_;
    const std::size_t startPage = out_.pages.size();
    for (const auto& view : rendered.views) {
        if (!view.subreport)
            continue;
        const model::Page* target = findReportPage(report_, view.subreport->page);
        if (!target || target == frame_.page ||
            std::find(subreportStack_.begin(), subreportStack_.end(), target) != subreportStack_.end())
            continue;  // a page never prints inside itself
        subreportStack_.push_back(target);
        const PageBands& sub = bandsOf(*target);
        const double savedOffset = xOffset_;
        const PageBands* savedBands = frame_.bands;
        if (out_.pages.size() == startPage)
            curY_ = bandTop + view.geometry.box.y;
        xOffset_ = bandLeft - frame_.left - columnOffset() + view.geometry.box.x;
        frame_.bands = &sub;
        if (sub.reportTitle)
            printBand(*sub.reportTitle);
        for (const auto& master : sub.masters)
            printDataNode(*master);
        if (sub.reportSummary)
            printBand(*sub.reportSummary);
        frame_.bands = savedBands;
        xOffset_ = savedOffset;
        subreportStack_.pop_back();
        lowest = out_.pages.size() == startPage ? std::max(lowest, curY_) : curY_;
    }
    curY_ = lowest;
    syncState();
}

}  // namespace pt::engine::layout
