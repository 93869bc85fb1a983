// Printing one band: evaluating its objects, placing it (or splitting it) on the page,
// then its subreports and its child band.

#include "engine/layout/report_builder.h"

#include "base/errors.h"
#include "base/strings.h"
#include "engine/script/variant_ops.h"

#include <algorithm>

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
        emitSplit(rendered, x);
    } else {
        if (!fits && canBreak) {
            newPage();
            rendered = renderBand(band, width, false);  // again for the new page, events ran once
        }
        const double x = frame_.left + (fullWidth ? 0 : columnOffset()) + xOffset_;
        const double top = curY_;
        lastBandTop_ = top;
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

void ReportBuilder::emitSplit(RenderedBand& rendered, double x)
{
    std::vector<RenderedView*> pending;
    for (auto& view : rendered.views)
        if (!view.subreport)
            pending.push_back(&view);
    std::stable_sort(pending.begin(), pending.end(), [](const RenderedView* a, const RenderedView* b) {
        return a->geometry.box.y < b->geometry.box.y;
    });
    double consumed = 0;  // band height already placed on earlier pages
    while (true) {
        const double room = bottomLimit() - curY_;
        std::vector<RenderedView*> later;
        bool placedAny = false;
        for (RenderedView* view : pending) {
            const bool fitsHere = view->geometry.box.bottom() <= consumed + room + kEpsilon;
            // An object taller than a whole page prints where it starts rather than never.
            const bool forced = !placedAny && !pageHasContent() && later.empty();
            if (fitsHere || forced) {
                view->item.box = view->geometry.box;
                view->item.box.x += x;
                view->item.box.y += curY_ - consumed;
                currentObject_ = view->item.name;
                renderer_.finish(*view);
                out_.pages.back().items.push_back(view->item);
                placedAny = true;
            } else {
                later.push_back(view);
            }
        }
        if (later.empty()) {
            curY_ += std::max(0.0, rendered.height - consumed);
            syncState();
            return;
        }
        double cut = consumed + room;
        for (const RenderedView* view : later)
            cut = std::min(cut, view->geometry.box.y);
        consumed = std::max(consumed, cut);
        pending = std::move(later);
        newPage();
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
