// Printing one band: evaluating its objects, placing it (or splitting it) on the page,
// then its subreports and its child band.

#include "engine/layout/report_builder.h"

#include "base/errors.h"
#include "base/strings.h"
#include "engine/script/variant_ops.h"

#include <algorithm>
#include <utility>

namespace pt::engine::layout {

bool ReportBuilder::bandVisible(const model::Band& band) const
{
    // A script's override of Visible takes precedence over the design value and is converted by
    // the interpreter's rules.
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

BandRole ReportBuilder::roleOf(const model::Band& band) const
{
    switch (band.kind) {
    case model::BandKind::PageHeader: return BandRole::PageHeader;
    case model::BandKind::PageFooter: return BandRole::PageFooter;
    case model::BandKind::Header:
    case model::BandKind::ColumnHeader: return BandRole::Header;
    case model::BandKind::ReportTitle: return BandRole::Title;
    case model::BandKind::GroupHeader: return BandRole::GroupHeader;
    // A child band takes the role of the band it belongs to, which printChild sets while the child
    // prints.
    case model::BandKind::Child: return childRole_;
    default: return model::isDataBand(band.kind) ? BandRole::Data : BandRole::Other;
    }
}

RenderedBand ReportBuilder::renderBand(const model::Band& band, double width, bool withEvents,
                                       std::optional<double> height)
{
    RenderedBand out;
    const BandRole role = roleOf(band);
    // Each rendering takes a new print number shared by all of its items, so a re-render after a
    // height change or a page break is told apart.
    const std::uint32_t print = ++bandPrints_;
    std::vector<PlacedObject> geometry;
    for (const auto& view : band.views) {
        currentObject_ = view->name;
        if (withEvents)
            callEvent(*view, "OnBeforePrint");
        // Views that render nothing are left out, and geometry and out.views grow together, so the
        // copy back by index below stays aligned.
        if (auto rendered = renderer_.render(*view)) {
            rendered->item.bandRole = role;
            rendered->item.bandPrint = print;
            geometry.push_back(rendered->geometry);
            out.views.push_back(std::move(*rendered));
        }
    }
    currentObject_ = band.name;
    alignHorizontally(geometry, width);
    out.height = stretchBand(geometry, bandHeight(band), band.stretched, height);
    for (std::size_t i = 0; i < geometry.size(); ++i)
        out.views[i].geometry = geometry[i];
    if (height) {
        // What reaches below the height a script gave the band is cut off there.
        clipBand(out, *height);
        out.scriptHeight = height;
    } else if (withEvents) {
        afterCalcHeight(band, out, width);
    }
    return out;
}

void ReportBuilder::afterCalcHeight(const model::Band& band, RenderedBand& rendered, double width)
{
    const std::string routine = band.event("OnAfterCalcHeight");
    if (routine.empty() || !interpreter_.hasRoutine(routine))
        return;
    // The script reads the height as calculated and may set another one for this
    // printing only; the next printing starts from the design height again.
    std::optional<Variant> designHeight;
    if (const Variant* v = overrides_.find(band, "Height"))
        designHeight = *v;
    // The calculated height is offered as the Height override for the script to read; the change
    // count taken next tells whether the script wrote any override.
    overrides_.set(band, "Height", Variant(rendered.height));
    const std::uint64_t before = overrides_.changes();
    callEvent(band, "OnAfterCalcHeight");
    currentObject_ = band.name;
    const bool changed = overrides_.changes() != before;
    const double height = bandHeight(band);
    if (designHeight)
        overrides_.set(band, "Height", *designHeight);
    else
        overrides_.erase(band, "Height");
    if (changed)  // a new height, or objects shown or hidden: laid out again
        rendered = renderBand(band, width, false, std::max(0.0, height));
    // Read after the event, so a script hiding the band in OnAfterCalcHeight keeps it from
    // printing.
    rendered.hidden = !bandVisible(band);
}

void ReportBuilder::emitBand(const model::Band& band, RenderedBand& rendered, double x, double y,
                             double width)
{
    // The background is placed before the views, beneath them, and only when the band has a fill
    // or a frame.
    if (!band.fill.backColor.isNone() || band.frame.any()) {
        PreparedItem background;
        background.name = band.name;
        background.box = {x, y, width, rendered.height};
        background.fill = band.fill.backColor;
        background.frame = band.frame;
        background.content = TextContent{};
        cursor_.place(std::move(background));
    }
    for (auto& view : rendered.views) {
        // Subreport views print afterwards through printSubreports, from the band's top.
        if (view.subreport)
            continue;
        view.item.box = view.geometry.box;
        view.item.box.x += x;
        view.item.box.y += y;
        currentObject_ = view.item.name;
        renderer_.finish(view);
        // Emitted once: only subreports are read again, and they are not items.
        cursor_.place(std::move(view.item));
    }
}

bool ReportBuilder::printBand(const model::Band& band, double widthOverride)
{
    // Child bands naming each other in a ring, or a script showing the band that is
    // printing, would never end.
    constexpr int kMaxNesting = 64;
    // The guard lowers the depth on every exit, a throw included.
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
    // While this band is the one being reprinted, no new showing of its aggregates begins.
    if (&band != reprinting_)
        aggregates_.showingBegins(band);
    callEvent(band, "OnBeforePrint");
    // Checked again because OnBeforePrint may have hidden the band.
    if (!bandVisible(band)) {
        if (band.printChildIfInvisible)
            printChild(band);
        return false;
    }
    const bool fullWidth =
        band.kind == model::BandKind::ReportTitle || band.kind == model::BandKind::ReportSummary ||
        band.kind == model::BandKind::PageHeader || band.kind == model::BandKind::PageFooter;
    // Width comes first from the caller, then the whole area for page-wide bands, then the current
    // cell, else the column.
    const double width = widthOverride > 0 ? widthOverride
                         : fullWidth       ? cursor_.area().width
                         : cell_.width > 0 ? cell_.width
                                           : cursor_.columnWidth();
    const double cellOffset = fullWidth ? 0 : cell_.offset;
    RenderedBand rendered = renderBand(band, width);
    if (rendered.hidden) {
        if (band.printChildIfInvisible)
            printChild(band);
        return false;
    }
    // A band at the start of a page always fits, so a band taller than the page does not break
    // page after page.
    const bool fits = startingPage_ || cursor_.y() + rendered.height <= cursor_.bottomLimit() + kEpsilon;
    // Breaking helps only when this page already holds content or another column follows.
    const bool canBreak = cursor_.hasContent() || cursor_.hasNextColumn();
    if (!fits && band.allowSplit) {
        const double x =
            cursor_.area().left + (fullWidth ? 0 : cursor_.columnOffset()) + cellOffset + xOffset_;
        lastBandTop_ = cursor_.y();
        addOutlineEntry(band, lastBandTop_);
        emitSplit(band, rendered, x);
    } else {
        // A band that does not fit and cannot break prints here and is clipped below.
        if (!fits && canBreak) {
            breakPageFor(band);
            // Again for the new page: events ran once, the height a script gave stays.
            rendered = renderBand(band, width, false, rendered.scriptHeight);
        }
        const double x =
            cursor_.area().left + (fullWidth ? 0 : cursor_.columnOffset()) + cellOffset + xOffset_;
        const double top = cursor_.y();
        // Taller than a whole page and not allowed to split: what reaches below the
        // page's bottom is cut off rather than drawn over the footer and off the paper.
        if (!startingPage_ && top + rendered.height > cursor_.bottomLimit() + kEpsilon)
            clipBand(rendered, std::max(0.0, cursor_.bottomLimit() - top));
        addOutlineEntry(band, top);
        emitBand(band, rendered, x, top, width);
        // The cursor moves by the rendered height, after any clipping.
        cursor_.moveTo(cursor_.y() + rendered.height);
        syncState();
        printSubreports(rendered, top, x);
    }
    callEvent(band, "OnAfterPrint");
    // Non-data bands restart their aggregates only after OnAfterPrint, so that event still reads
    // the full values.
    if (!model::isDataBand(band.kind))
        aggregates_.resetAfter(band);
    printChild(band);
    return true;
}

void ReportBuilder::breakPageFor(const model::Band& band)
{
    const model::Band* saved = breakingBand_;
    // The band that caused the break is saved and restored, so a band printed inside newPage does
    // not lose the outer one.
    breakingBand_ = &band;
    newPage();
    breakingBand_ = saved;
}

void ReportBuilder::emitSplit(const model::Band& band, RenderedBand& rendered, double x)
{
    BandSplitter::Hooks hooks;
    hooks.finish = [this](RenderedView& view) {
        currentObject_ = view.item.name;
        renderer_.finish(view);
    };
    // The band is captured by reference; the splitter runs and ends within this call.
    hooks.breakPage = [this, &band] { breakPageFor(band); };
    BandSplitter(layouter_, budget_, cursor_, std::move(hooks)).split(rendered, x);
    syncState();
}

void ReportBuilder::printChild(const model::Band& band)
{
    if (band.child.empty())
        return;
    // The child is looked up on the page that owns this band; a band on no page prints no child.
    for (const auto& page : report_.pages)
        for (const auto& b : page->bands)
            if (b.get() == &band) {
                if (const model::Band* child = findChildBand(*page, band)) {
                    const BandRole role = roleOf(band);
                    // The role is restored after the child prints, so nested children each see
                    // their own parent's role.
                    const BandRole saved = std::exchange(childRole_, role);
                    printBand(*child);
                    childRole_ = saved;
                }
                return;
            }
}

void ReportBuilder::printSubreports(const RenderedBand& rendered, double bandTop, double bandLeft)
{
    // lowest tracks the deepest point reached; once a subreport ran onto a new page, the cursor's
    // position there replaces it.
    double lowest = cursor_.y();
    const std::size_t startPage = cursor_.pageCount();
    for (const auto& view : rendered.views) {
        if (!view.subreport)
            continue;
        const model::Page* target = findReportPage(report_, view.subreport->page);
        // A missing page, the page being printed, or one already on the subreport stack is
        // skipped.
        if (!target || target == page_ ||
            std::find(subreportStack_.begin(), subreportStack_.end(), target) != subreportStack_.end())
            continue;  // a page never prints inside itself
        subreportStack_.push_back(target);
        const PageBands& sub = bandsOf(*target);
        const double savedOffset = xOffset_;
        const PageBands* savedBands = bands_;
        // Only on the starting page does the subreport begin at its view's top; after a page break
        // the next one goes on from the cursor.
        if (cursor_.pageCount() == startPage)
            cursor_.moveTo(bandTop + view.geometry.box.y);
        // Chosen so that printBand's x (area left + column offset + cell offset + xOffset_) equals
        // the band's left plus the view's x.
        xOffset_ =
            bandLeft - cursor_.area().left - cursor_.columnOffset() - cell_.offset + view.geometry.box.x;
        bands_ = &sub;
        // A subreport prints its own title, each master data band, then its summary, with bands_
        // pointing at its page's bands.
        if (sub.reportTitle)
            printBand(*sub.reportTitle);
        for (const auto& master : sub.masters)
            dataBands_.print(*master);
        if (sub.reportSummary)
            printBand(*sub.reportSummary);
        bands_ = savedBands;
        xOffset_ = savedOffset;
        subreportStack_.pop_back();
        lowest = cursor_.pageCount() == startPage ? std::max(lowest, cursor_.y()) : cursor_.y();
    }
    // After every subreport the cursor rests at the lowest point reached, and the builder's state
    // is synced to it.
    cursor_.moveTo(lowest);
    syncState();
}

}  // namespace pt::engine::layout
