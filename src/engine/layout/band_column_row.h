#pragma once
// The row of a multi-column data band being filled: its rows run across the band's
// columns, then down, each in a cell with its detail bands, each row of cells as tall
// as its tallest cell.

#include <cstddef>
#include <cstdint>

namespace pt::engine::layout {

// Where a row of cells lies: a page, and the page's column when it has several.
struct Sheet {
    std::size_t page = 0;
    int column = 0;
    bool operator==(const Sheet&) const = default;
};

class BandColumnRow {
public:
    // Opens the next cell. It goes beside the last one while the row goes on (on the same
    // sheet, nothing printed since the last cell closed: `prints` counts bands printed),
    // else it is the first cell of a new row at `y`. Answers the cell's top.
    double open(Sheet sheet, std::uint32_t prints, double y);
    int column() const { return column_; }
    // The cell ended at `y` on `sheet`: the next one goes one column on, after the last
    // back to the first below the row. A cell in which nothing printed takes no column.
    // A cell that ran onto a new sheet took the row with it: the row goes on there from
    // `sheetTop`, where the sheet's content begins.
    void close(Sheet sheet, std::uint32_t prints, double y, double sheetTop, int columns);
    double bottom() const { return bottom_; }

private:
    Sheet sheet_;
    int column_ = 0;
    double top_ = 0, bottom_ = 0;
    std::uint32_t printsAtOpen_ = 0, printsAtClose_ = 0;
};

}  // namespace pt::engine::layout
