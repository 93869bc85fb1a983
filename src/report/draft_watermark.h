#pragma once
// The "Draft" watermark: a large, light grey, turned text placed first on every prepared
// page, so it lies beneath everything else the page shows.

#include "engine/core/error_sink.h"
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

// The end-of-document handler. Nothing changes when `isDraft` is exactly "0". Otherwise
// every page gets its watermark as the first item; a page that already holds an item of
// that name stops the stamping with "Duplicate name" in `errors` (earlier pages keep
// theirs).
void StampDraftWatermark(engine::PreparedReport& report, std::string_view isDraft,
                         const engine::TextLayouter& layouter, engine::ErrorSink& errors);

}  // namespace pt::report
