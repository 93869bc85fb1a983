// Opening and closing pages and columns: the page's own bands, free objects and
// background, headers printed again, and sections kept together when a page breaks.

#include "engine/layout/report_builder.h"

#include "engine/graphics/picture.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace pt::engine::layout {

void ReportBuilder::startPage(const std::optional<PageMark>& lifted)
{
    // A page costs what a page full of rows would: a band printed again and again with
    // little on it must not fill memory with pages.
    budget_.spend(kStepsPerPage);
    const model::Page& page = *page_;
    // Opening the page hands the previous one to the sink; the number is then taken for the new
    // index, so a pending restart applies here.
    cursor_.openPage(blankPage());
    showNumber(numbering_.pageOpened(cursor_.pageIndex()));
    syncState();

    // Stays set while the page's own bands print, until the headers printed again are done.
    startingPage_ = true;
    // The page's background picture covers the whole paper, beneath everything; one we
    // cannot read, or one over the size limit, leaves the page plain.
    if (auto picture = renderer_.pictures().open(page.backPicture.bytes, page.name)) {
        PreparedItem back;
        back.name = page.name;
        // The box covers the whole paper in px (mm times kPxPerMm) from the paper's corner, not
        // the printable area.
        back.box = {0, 0, page.paperWidth * kPxPerMm, page.paperHeight * kPxPerMm};
        back.content = makePictureContent(std::move(picture), back.box, PictureFit{true, false, false});
        cursor_.place(std::move(back));
    }
    // The frame goes around the printable area, on an item with empty text that only carries the
    // frame.
    if (page.frame.any()) {
        PreparedItem border;
        border.name = page.name;
        const PageArea& area = cursor_.area();
        border.box = {area.left, area.top, area.width, area.bottom - area.top};
        border.frame = page.frame;
        border.content = TextContent{};
        cursor_.place(std::move(border));
    }
    // Overlays not printed on top go beneath the bands, above only the background and the frame.
    printOverlays(false);
    printFreeObjects();
    const PageBands& bands = *bands_;
    const bool first = firstPage_;
    // The report title is content: a band that does not fit below it moves on.
    std::optional<double> titleTop;
    if (first && bands.reportTitle && page.titleBeforeHeader) {
        titleTop = cursor_.y();
        printBand(*bands.reportTitle);
    }
    // state_.page counts from the section's start, so a header not printed on the first page is
    // also skipped on the first page after each restart.
    if (bands.pageHeader && !(state_.page == 1 && !bands.pageHeader->printOnFirstPage))
        printBand(*bands.pageHeader);
    if (first && bands.reportTitle && !page.titleBeforeHeader) {
        titleTop = cursor_.y();
        printBand(*bands.reportTitle);
    }
    firstPage_ = false;
    // Columns restart below the page header and title, so nextColumn returns here.
    cursor_.setColumnTop(cursor_.y());
    if (bands.columnHeader)
        printBand(*bands.columnHeader);
    reprintHeaders(lifted);
    startingPage_ = false;
    // With a title, content begins where the title began, so hasContent is already true below it.
    cursor_.setContentTop(titleTop ? *titleTop : cursor_.y());
    syncState();
}

PreparedPage ReportBuilder::blankPage() const
{
    const model::Page& page = *page_;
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
    return prepared;
}

void ReportBuilder::restartPageNumbers() { showNumber(numbering_.restartAt(cursor_.pageIndex())); }

void ReportBuilder::showNumber(PageNumbering::Number number)
{
    state_.page = number.page;
    state_.totalPages = number.total;
}

void ReportBuilder::reprintHeaders(const std::optional<PageMark>& lifted)
{
    for (const model::Band* header : dataBands_.headersToReprint(breakingBand_, lifted)) {
        // reprinting_ names the repeated header so that addOutlineEntry adds no second entry; the
        // earlier value is restored after each header.
        const model::Band* saved = std::exchange(reprinting_, header);
        printBand(*header);
        reprinting_ = saved;
    }
}

void ReportBuilder::endPage(bool lastPage)
{
    const PageBands& bands = *bands_;
    // Set, as in startPage, while the column footer, the page footer and the top overlays print.
    startingPage_ = true;
    if (bands.columnFooter)
        printBand(*bands.columnFooter);
    printPageFooter(lastPage);
    printOverlays(true);
    startingPage_ = false;
}

void ReportBuilder::printPageFooter(bool lastPage)
{
    const model::Band* footer = bands_->pageFooter;
    if (!footer || !bandVisible(*footer))
        return;
    // A footer can be left off the last page, and off page 1 unless that page is also the last,
    // where printOnLastPage alone decides.
    if (lastPage && !footer->printOnLastPage)
        return;
    if (state_.page == 1 && !footer->printOnFirstPage && !lastPage)
        return;
    currentObject_ = footer->name;
    const PageArea& area = cursor_.area();
    RenderedBand rendered = renderBand(*footer, area.width);
    // The footer's top is the area's bottom minus its height, in the space footerReserve keeps
    // free; y does not move.
    emitBand(*footer, rendered, area.left, area.bottom - rendered.height, area.width);
    aggregates_.resetAfter(*footer);
}

void ReportBuilder::printOverlays(bool onTop)
{
    const PageArea& area = cursor_.area();
    for (const model::Band* overlay : bands_->overlays) {
        if (overlay->printOnTop != onTop || !bandVisible(*overlay))
            continue;
        currentObject_ = overlay->name;
        RenderedBand rendered = renderBand(*overlay, area.width);
        // Each overlay is drawn at the printable area's top-left without moving y.
        emitBand(*overlay, rendered, area.left, area.top, area.width);
    }
}

void ReportBuilder::printFreeObjects()
{
    for (const auto& view : page_->views) {
        currentObject_ = view->name;
        auto rendered = renderer_.render(*view);
        // Views that render nothing, and subreports, are skipped.
        if (!rendered || rendered->subreport)
            continue;
        rendered->item.box = rendered->geometry.box;
        // Free object positions are relative to the printable area, so the area's left and top are
        // added.
        rendered->item.box.x += cursor_.area().left;
        rendered->item.box.y += cursor_.area().top;
        renderer_.finish(*rendered);
        cursor_.place(std::move(rendered->item));
    }
}

void ReportBuilder::printSummary()
{
    const model::Band* summary = bands_->reportSummary;
    if (!summary)
        return;
    // A summary not printed at the bottom flows like any other band.
    if (!summary->printAtBottom) {
        printBand(*summary);
        return;
    }
    if (!bandVisible(*summary))
        return;
    currentObject_ = summary->name;
    const double width = cursor_.area().width;
    RenderedBand rendered = renderBand(*summary, width);
    if (cursor_.y() + rendered.height > cursor_.bottomLimit() + kEpsilon) {
        newPage();
        // When the summary does not fit, it is rendered again after the new page opens.
        rendered = renderBand(*summary, width, false);
    }
    // Pushed down so that it ends at the bottom limit, never above y. Example: bottomLimit 1000,
    // height 150, y 400: printed at 850, and y then becomes 1000.
    cursor_.moveTo(std::max(cursor_.y(), cursor_.bottomLimit() - rendered.height));
    emitBand(*summary, rendered, cursor_.area().left, cursor_.y(), width);
    cursor_.moveTo(cursor_.y() + rendered.height);
    printChild(*summary);
}

void ReportBuilder::newPage()
{
    // The page's bands and the headers printed again span the column, not the cell of
    // a multi-column band that broke the page.
    const ColumnCell cell = std::exchange(cell_, {});
    // The cell is cleared for the page's bands, and the destructor restores it on every way out,
    // including the early column return and exceptions.
    struct RestoreCell {
        ColumnCell& target;
        ColumnCell value;
        ~RestoreCell() { target = value; }
    } restore{cell_, cell};
    // With a column left, only the column footer and header print and the page stays open; kept
    // sections do not move between columns.
    if (cursor_.hasNextColumn()) {
        startingPage_ = true;
        if (bands_->columnFooter)
            printBand(*bands_->columnFooter);
        cursor_.nextColumn();
        if (bands_->columnHeader)
            printBand(*bands_->columnHeader);
        startingPage_ = false;
        cursor_.setContentTop(cursor_.y());
        syncState();
        return;
    }
    // A KeepTogether section that began on this page moves to the next one whole.
    std::optional<PageCursor::KeptSection> kept = cursor_.liftKeptSection();
    endPage(false);
    // The section is lifted before endPage so its items stay off the finished page; its start mark
    // goes to startPage for the headers printed again.
    startPage(kept ? std::optional<PageMark>(kept->from) : std::nullopt);
    if (kept) {
        // Dropped after the new page's headers, at the content position.
        cursor_.dropKeptSection(std::move(*kept));
        syncState();
    }
}

}  // namespace pt::engine::layout
