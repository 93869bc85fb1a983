#pragma once
// The "Draft" watermark: a large, light grey, turned text placed first on every prepared
// page, so it lies beneath everything else the page shows.

#include "engine/core/error_sink.h"
#include "engine/prepared/page_sink.h"
#include "engine/prepared/prepared_report.h"
#include "engine/text/text_layouter.h"

#include <string>
#include <string_view>

namespace pt::report {

// The watermark's name on page `pageNumber` (counted from 1): "wtrMark<n>".
std::string watermarkName(std::size_t pageNumber);

// The watermark item of one page: a box the size of the printable area, its left at the
// left margin and its top 200 px above the top margin; the page's font at 128 pt in
// 0xF0F0F0, centred both ways, turned by 45 degrees.
engine::PreparedItem makeWatermark(const engine::PreparedPage& page, std::size_t pageNumber,
                                   const engine::TextLayouter& layouter);

// Puts the watermark of page `pageNumber` first on `page`; false, with the page
// unchanged, when the page already holds an item of that name.
bool stampPage(engine::PreparedPage& page, std::size_t pageNumber, const engine::TextLayouter& layouter);

// The end-of-document handler over a whole report. Nothing changes when `isDraft` is exactly "0". Otherwise
// every page gets its watermark as the first item; a page that already holds an item of
// that name stops the stamping with "Duplicate name" in `errors` (earlier pages keep
// theirs).
void StampDraftWatermark(engine::PreparedReport& report, std::string_view isDraft,
                         const engine::TextLayouter& layouter, engine::ErrorSink& errors);

// The same stamping while the pages go by on their way to `next`: each page gets its
// watermark until one already holds an item of that name, which goes on unchanged and
// stops the stamping. The "Duplicate name" error belongs to the end of the document.
class DraftStamper final : public engine::PageSink {
public:
    DraftStamper(engine::PageSink& next, const engine::TextLayouter& layouter)
        : next_(next), layouter_(layouter)
    {
    }

    void addPage(const engine::PreparedPage& page) override;
    void takePage(engine::PreparedPage&& page) override;
    bool stampedAny() const { return stamped_ > 0; }
    // The document ended: a name found taken on the way goes to `errors` now.
    void endDocument(engine::ErrorSink& errors) const;

private:
    engine::PageSink& next_;
    const engine::TextLayouter& layouter_;
    std::size_t pages_ = 0;
    std::size_t stamped_ = 0;
    bool nameTaken_ = false;
};

}  // namespace pt::report
