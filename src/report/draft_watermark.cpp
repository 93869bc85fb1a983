/*
 * Builds a light grey "Draft" watermark item for a prepared page and puts it first among the
 * page's items. It is used over a finished report (StampDraftWatermark) or page by page in
 * DraftStamper, which passes each page on to another sink. Both paths go through stampPage, which
 * refuses a page that already holds an item named wtrMark<n>. The whole-report path stops and
 * reports the refusal at once, while DraftStamper records it and reports it only in endDocument.
 */
#include "report/draft_watermark.h"

#include <utility>

namespace pt::report {

namespace {

// Pixels by which the box's top is raised above the top margin, subtracted after the margin is
// turned from millimetres into pixels.
constexpr double kRiseAboveTopMargin = 200;

}  // namespace

std::string watermarkName(std::size_t pageNumber) { return "wtrMark" + std::to_string(pageNumber); }

engine::PreparedItem makeWatermark(const engine::PreparedPage& page, std::size_t pageNumber,
                                   const engine::TextLayouter& layouter)
{
    engine::PreparedItem item;
    item.name = watermarkName(pageNumber);
    item.watermark = true;
    // The prepared page measures from the paper's corner, the template from the margins.
    item.box.x = page.leftMargin * engine::kPxPerMm;
    // With a 10 mm top margin the top is 10 * kPxPerMm - 200 px, so the box can start above the
    // margin or even above the paper.
    item.box.y = page.topMargin * engine::kPxPerMm - kRiseAboveTopMargin;
    // Paper width less both margins, in millimetres, then turned into pixels, so the box spans
    // exactly the printable width.
    item.box.w = (page.paperWidth - page.rightMargin - page.leftMargin) * engine::kPxPerMm;
    item.box.h = (page.paperHeight - page.topMargin - page.bottomMargin) * engine::kPxPerMm;

    engine::TextStyle style;
    style.font = page.font;
    style.font.size = 128;
    style.font.color = engine::Color::rgb(0xF0, 0xF0, 0xF0);
    style.hAlign = engine::HAlign::Center;
    style.vAlign = engine::VAlign::Center;
    style.rotation = 45;
    item.content = layouter.layoutContent("Draft", style, item.box);
    return item;
}

bool stampPage(engine::PreparedPage& page, std::size_t pageNumber, const engine::TextLayouter& layouter)
{
    // The name check keeps two items of the same name off one page, which would happen if a page
    // were stamped twice.
    if (page.find(watermarkName(pageNumber)))
        return false;
    page.items.insert(page.items.begin(), makeWatermark(page, pageNumber, layouter));
    return true;
}

void StampDraftWatermark(engine::PreparedReport& report, std::string_view isDraft,
                         const engine::TextLayouter& layouter, engine::ErrorSink& errors)
{
    if (isDraft == "0")
        return;
    const std::size_t count = report.pages.size();
    // Names count from 1, so pages[0] gets wtrMark1.
    for (std::size_t i = 0; i < count; ++i)
        if (!stampPage(report.pages[i], i + 1, layouter)) {
            errors.add("Duplicate name");
            return;
        }
}

void DraftStamper::addPage(const engine::PreparedPage& page)
{
    // The page arrives as a const reference and stamping inserts an item, so a copy is stamped and
    // passed on.
    engine::PreparedPage stamped = page;  // the page given is the engine's own
    takePage(std::move(stamped));
}

void DraftStamper::takePage(engine::PreparedPage&& page)
{
    ++pages_;
    // Once a name is found taken, later pages pass unstamped even when their names are free.
    if (!nameTaken_) {
        if (stampPage(page, pages_, layouter_))
            ++stamped_;
        else
            nameTaken_ = true;
    }
    // Every page is forwarded, whether or not it was stamped.
    next_.takePage(std::move(page));
}

void DraftStamper::endDocument(engine::ErrorSink& errors) const
{
    if (nameTaken_)
        errors.add("Duplicate name");
}

}  // namespace pt::report
