/*
 * Numbers pages by section: sectionStarts_ lists the page index where each section begins,
 * numberOf counts from the latest start, and keepTotals turns a finished pass's sections into the
 * per-page totals the next pass reads.
 */
#include "engine/layout/page_numbering.h"

#include <utility>

namespace pt::engine::layout {

void PageNumbering::startPass()
{
    sectionStarts_ = {0};
    restartPending_ = false;
}

PageNumbering::Number PageNumbering::pageOpened(std::size_t index)
{
    if (restartPending_) {
        restartPending_ = false;
        restartAt(index);
    }
    return numberOf(index);
}

PageNumbering::Number PageNumbering::restartAt(std::size_t index)
{
    // A second restart at the last recorded index adds nothing, so two requests on one page make
    // one section.
    if (sectionStarts_.empty() || sectionStarts_.back() != index)
        sectionStarts_.push_back(index);
    return numberOf(index);
}

PageNumbering::Number PageNumbering::numberOf(std::size_t index) const
{
    const std::size_t start = sectionStarts_.empty() ? 0 : sectionStarts_.back();
    return {int(index - start) + 1, index < totals_.size() ? totals_[index] : 0};
}

void PageNumbering::keepTotals(std::size_t pageCount)
{
    std::vector<int> totals(pageCount);
    for (std::size_t s = 0; s < sectionStarts_.size(); ++s) {
        // Example: starts {0, 3} over 5 pages: pages 0 to 2 get total 3, pages 3 and 4 total 2.
        const std::size_t end = s + 1 < sectionStarts_.size() ? sectionStarts_[s + 1] : pageCount;
        for (std::size_t i = sectionStarts_[s]; i < end && i < totals.size(); ++i)
            totals[i] = int(end - sectionStarts_[s]);
    }
    totals_ = std::move(totals);
}

}  // namespace pt::engine::layout
