#pragma once
// The row of a multi-column data band being filled: its rows run across the band's
// columns, then down, each row of columns as tall as its tallest part.

#include "engine/model/band.h"

#include <cstddef>

namespace pt::engine::layout {

class BandColumnRow {
public:
    // Where the next printing of `band` begins: beside the last one while the row goes
    // on (same band, same page, printed last), else at `y` in a new row's first column.
    double start(const model::Band& band, std::size_t page, bool printedLast, double y);
    int column() const { return column_; }
    // The band printed from `top` down to `y` on `page`: the next one goes one column on,
    // after the last one back to the first below the row.
    void printed(std::size_t page, double top, double y, int columns);
    double bottom() const { return bottom_; }

private:
    const model::Band* band_ = nullptr;
    std::size_t page_ = 0;
    int column_ = 0;
    double top_ = 0, bottom_ = 0;
};

}  // namespace pt::engine::layout
