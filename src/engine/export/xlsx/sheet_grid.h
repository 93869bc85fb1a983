#pragma once
// Turns positioned boxes into a spreadsheet grid: every distinct left/right edge starts
// a column, every top/bottom edge a row.

#include <cstddef>
#include <string>
#include <vector>

namespace pt::engine::xlsx {

// The rows and columns (A..XFD) a sheet holds.
inline constexpr std::size_t kMaxSheetRows = 1048576;
inline constexpr std::size_t kMaxSheetColumns = 16384;

class Axis {
public:
    // Edges repeat on every row and page: the list is kept to its distinct values.
    void addEdge(double position)
    {
        edges_.push_back(position);
        if (edges_.size() >= compactAt_)
            compact();
    }
    // Sorts the edges and merges those closer than `tolerance` px.
    void finish(double tolerance);
    // Keeps at most `maxEdges` edges (two at least; after finish()): while there are more,
    // drops the inner edge between the two neighbouring spans that are narrowest together,
    // so the smallest details give way first. The outer edges stay.
    void limit(std::size_t maxEdges);

    // Index of the edge nearest to `position` (after finish()).
    std::size_t nearest(double position) const;
    // Index of the span that holds `position` (the first or last when it lies outside).
    std::size_t spanAt(double position) const;
    std::size_t edgeCount() const { return edges_.size(); }
    double edge(std::size_t i) const { return edges_[i]; }
    // Size of the span between edge i and edge i + 1.
    double span(std::size_t i) const { return edges_[i + 1] - edges_[i]; }

private:
    std::vector<double> edges_;
    std::size_t compactAt_ = 1024;

    void compact();
};

struct CellRange {
    std::size_t firstRow = 0, firstCol = 0, lastRow = 0, lastCol = 0;  // inclusive
    bool single() const { return firstRow == lastRow && firstCol == lastCol; }
};

// "A1"-style reference; rows and columns counted from 0.
std::string cellReference(std::size_t row, std::size_t col);

}  // namespace pt::engine::xlsx
