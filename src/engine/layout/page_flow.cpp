// Opening and closing pages and columns: the page's own bands, free objects and
// background, headers printed again, and sections kept together when a page breaks.

#include "engine/layout/report_builder.h"

#include "engine/graphics/picture.h"

#include <algorithm>
#include <optional>

namespace pt::engine::layout {

namespace {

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

// Moves an item already laid out on one page to another place.
void offsetItem(PreparedItem& item, double dx, double dy)
{
    item.box.x += dx;
    item.box.y += dy;
    std::visit(
        [&](auto& c) {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, TextContent>) {
                offsetTextLines(c.lines, dx, dy);
            } else if constexpr (std::is_same_v<T, LineContent>) {
                c.from.x += dx; c.from.y += dy;
                c.to.x += dx; c.to.y += dy;
            } else if constexpr (std::is_same_v<T, PictureContent>) {
                c.placement.x += dx;
                c.placement.y += dy;
            } else if constexpr (std::is_same_v<T, BarcodeContent>) {
                for (auto& r : c.bars) { r.x += dx; r.y += dy; }
                for (auto& h : c.hexagons) { h.center.x += dx; h.center.y += dy; }
                for (auto& r : c.rings) { r.center.x += dx; r.center.y += dy; }
                offsetTextLines(c.textLines, dx, dy);
            }
        },
        item.content);
}

}  // namespace

void ReportBuilder::startPage()
{
    // A page costs what a page full of rows would: a band printed again and again with
    // little on it must not fill memory with pages.
    budget_.spend(kStepsPerPage);
    const model::Page& page = *frame_.page;
    PreparedPage prepared;
    prepared.paperWidth = page.paperWidth;
    prepared.paperHeight = page.paperHeight;
    prepared.leftMargin = page.leftMargin;
    prepared.topMargin = page.topMargin;
    prepared.rightMargin = page.rightMargin;
    prepared.bottomMargin = page.bottomMargin;
    prepared.landscape = page.orientation == model::Orientation::Landscape;
    prepared.background = page.fill.backColor;
    prepared.font = page.font;
    out_.pages.push_back(std::move(prepared));
    if (numbering_.resetPending) {
        numbering_.resetPending = false;
        restartPageNumbers();
    }
    numberPage();
    curY_ = frame_.top;
    frame_.column = 0;
    syncState();

    startingPage_ = true;
    // The page's background picture covers the whole paper, beneath everything; one we
    // cannot read, or one over the size limit, leaves the page plain.
    if (auto picture = renderer_.pictures().open(page.backPicture.bytes, page.name)) {
        PreparedItem back;
        back.name = page.name;
        back.box = {0, 0, page.paperWidth * kPxPerMm, page.paperHeight * kPxPerMm};
        back.content = makePictureContent(std::move(picture), back.box, PictureFit{true, false, false});
        out_.pages.back().items.push_back(std::move(back));
    }
    if (page.frame.any()) {
        PreparedItem border;
        border.name = page.name;
        border.box = {frame_.left, frame_.top, frame_.width, frame_.bottom - frame_.top};
        border.frame = page.frame;
        border.content = TextContent{};
        out_.pages.back().items.push_back(std::move(border));
    }
    printOverlays(false);
    printFreeObjects();
    const PageBands& bands = *frame_.bands;
    const bool first = frame_.firstPage;
    // The report title is content: a band that does not fit below it moves on.
    std::optional<double> titleTop;
    if (first && bands.reportTitle && page.titleBeforeHeader) {
        titleTop = curY_;
        printBand(*bands.reportTitle);
    }
    if (bands.pageHeader && !(state_.page == 1 && !bands.pageHeader->printOnFirstPage))
        printBand(*bands.pageHeader);
    if (first && bands.reportTitle && !page.titleBeforeHeader) {
        titleTop = curY_;
        printBand(*bands.reportTitle);
    }
    frame_.firstPage = false;
    frame_.columnTop = curY_;
    if (bands.columnHeader)
        printBand(*bands.columnHeader);
    reprintHeaders();
    startingPage_ = false;
    frame_.contentTop = titleTop ? *titleTop : curY_;
    syncState();
}

void ReportBuilder::restartPageNumbers()
{
    const std::size_t current = out_.pages.empty() ? 0 : out_.pages.size() - 1;
    if (numbering_.sectionStarts.empty() || numbering_.sectionStarts.back() != current)
        numbering_.sectionStarts.push_back(current);
    numberPage();
}

void ReportBuilder::numberPage()
{
    const std::size_t index = out_.pages.empty() ? 0 : out_.pages.size() - 1;
    const std::size_t start = numbering_.sectionStarts.empty() ? 0 : numbering_.sectionStarts.back();
    state_.page = int(index - start) + 1;
    state_.totalPages = index < numbering_.totals.size() ? numbering_.totals[index] : 0;
}

void ReportBuilder::reprintHeaders()
{
    for (ActiveData* a : active_) {
        const DataNode& node = *a->node;
        if (a->headerPrinted && node.header && node.header->reprintOnNewPage && node.header != breakingBand_)
            printBand(*node.header);
        for (std::size_t g = 0; g < a->openGroups && g < node.groups.size(); ++g) {
            const model::Band* header = node.groups[g].header;
            if (header->reprintOnNewPage && header != breakingBand_)
                printBand(*header);
        }
    }
}

void ReportBuilder::endPage(bool lastPage)
{
    const PageBands& bands = *frame_.bands;
    startingPage_ = true;
    if (bands.columnFooter)
        printBand(*bands.columnFooter);
    printPageFooter(lastPage);
    printOverlays(true);
    startingPage_ = false;
}

void ReportBuilder::printPageFooter(bool lastPage)
{
    const model::Band* footer = frame_.bands->pageFooter;
    if (!footer || !bandVisible(*footer))
        return;
    if (lastPage && !footer->printOnLastPage)
        return;
    if (state_.page == 1 && !footer->printOnFirstPage && !lastPage)
        return;
    currentObject_ = footer->name;
    RenderedBand rendered = renderBand(*footer, frame_.width);
    const double y = frame_.bottom - rendered.height;
    emitBand(*footer, rendered, frame_.left, y, frame_.width);
    aggregates_.resetAfter(*footer);
}

void ReportBuilder::printOverlays(bool onTop)
{
    for (const model::Band* overlay : frame_.bands->overlays) {
        if (overlay->printOnTop != onTop || !bandVisible(*overlay))
            continue;
        currentObject_ = overlay->name;
        RenderedBand rendered = renderBand(*overlay, frame_.width);
        emitBand(*overlay, rendered, frame_.left, frame_.top, frame_.width);
    }
}

void ReportBuilder::printFreeObjects()
{
    auto& items = out_.pages.back().items;
    for (const auto& view : frame_.page->views) {
        currentObject_ = view->name;
        auto rendered = renderer_.render(*view);
        if (!rendered || rendered->subreport)
            continue;
        rendered->item.box = rendered->geometry.box;
        rendered->item.box.x += frame_.left;
        rendered->item.box.y += frame_.top;
        renderer_.finish(*rendered);
        items.push_back(std::move(rendered->item));
    }
}

void ReportBuilder::printSummary()
{
    const model::Band* summary = frame_.bands->reportSummary;
    if (!summary)
        return;
    if (!summary->printAtBottom) {
        printBand(*summary);
        return;
    }
    if (!bandVisible(*summary))
        return;
    currentObject_ = summary->name;
    RenderedBand rendered = renderBand(*summary, frame_.width);
    if (curY_ + rendered.height > bottomLimit() + kEpsilon) {
        newPage();
        rendered = renderBand(*summary, frame_.width, false);
    }
    curY_ = std::max(curY_, bottomLimit() - rendered.height);
    emitBand(*summary, rendered, frame_.left, curY_, frame_.width);
    curY_ += rendered.height;
    printChild(*summary);
}

void ReportBuilder::newPage()
{
    if (frame_.columns > 1 && frame_.column + 1 < frame_.columns) {
        startingPage_ = true;
        if (frame_.bands->columnFooter)
            printBand(*frame_.bands->columnFooter);
        ++frame_.column;
        curY_ = frame_.columnTop;
        if (frame_.bands->columnHeader)
            printBand(*frame_.bands->columnHeader);
        startingPage_ = false;
        frame_.contentTop = curY_;
        syncState();
        return;
    }
    // A KeepTogether section that began on this page moves to the next one whole.
    const std::size_t pageIndex = out_.pages.size() - 1;
    const KeepMark* outer = nullptr;
    for (const auto& mark : keepMarks_)
        if (mark.page == pageIndex && mark.y > frame_.contentTop + kEpsilon) {
            outer = &mark;
            break;
        }
    if (!outer) {
        endPage(false);
        startPage();
        return;
    }
    const KeepMark from = *outer;
    auto& oldItems = out_.pages.back().items;
    std::vector<PreparedItem> carried(std::make_move_iterator(oldItems.begin() + std::ptrdiff_t(from.item)),
                                      std::make_move_iterator(oldItems.end()));
    oldItems.erase(oldItems.begin() + std::ptrdiff_t(from.item), oldItems.end());
    const double carriedHeight = curY_ - from.y;
    curY_ = from.y;
    endPage(false);
    startPage();
    auto& items = out_.pages.back().items;
    const std::size_t base = items.size();
    const double dy = curY_ - from.y;
    for (auto& item : carried) {
        offsetItem(item, 0, dy);
        items.push_back(std::move(item));
    }
    for (auto& mark : keepMarks_)
        if (mark.page == pageIndex && mark.item >= from.item) {
            mark.page = out_.pages.size() - 1;
            mark.item = base + (mark.item - from.item);
            mark.y += dy;
        }
    curY_ += carriedHeight;
    syncState();
}

}  // namespace pt::engine::layout
