#include "engine/layout/band_column_row.h"

#include <algorithm>

namespace pt::engine::layout {

double BandColumnRow::start(const model::Band& band, std::size_t page, bool printedLast, double y)
{
    if (band_ == &band && page_ == page && column_ > 0 && printedLast)
        return top_;
    band_ = &band;
    page_ = page;
    column_ = 0;
    top_ = bottom_ = y;
    return y;
}

void BandColumnRow::printed(std::size_t page, double top, double y, int columns)
{
    if (page_ != page) {
        page_ = page;
        bottom_ = y;
    }
    top_ = top;
    bottom_ = std::max(bottom_, y);
    column_ = (column_ + 1) % columns;
}

}  // namespace pt::engine::layout
