/*
 * Tracks the row of cells across a band's columns: open continues the row while the sheet is
 * unchanged and nothing printed since the last close, else starts a row at y; close moves one
 * column on, wrapping, and lowers the row's bottom.
 */
#include "engine/layout/band_column_row.h"

#include <algorithm>

namespace pt::engine::layout {

double BandColumnRow::open(Sheet sheet, std::uint32_t prints, double y)
{
    printsAtOpen_ = prints;
    if (sheet_ == sheet && column_ > 0 && prints == printsAtClose_)
        return top_;
    sheet_ = sheet;
    column_ = 0;
    top_ = bottom_ = y;
    return y;
}

void BandColumnRow::close(Sheet sheet, std::uint32_t prints, double y, double sheetTop, int columns)
{
    printsAtClose_ = prints;
    if (prints == printsAtOpen_)
        return;
    if (!(sheet_ == sheet)) {
        sheet_ = sheet;
        top_ = sheetTop;
        bottom_ = y;
    }
    bottom_ = std::max(bottom_, y);
    column_ = (column_ + 1) % std::max(1, columns);
}

}  // namespace pt::engine::layout
