#include "engine/export/xlsx/sheet_grid.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace pt::engine::xlsx {

void Axis::finish(double tolerance)
{
    std::sort(edges_.begin(), edges_.end());
    std::vector<double> merged;
    for (double e : edges_)
        if (merged.empty() || e - merged.back() >= tolerance)
            merged.push_back(e);
    edges_ = std::move(merged);
}

void Axis::compact()
{
    std::sort(edges_.begin(), edges_.end());
    edges_.erase(std::unique(edges_.begin(), edges_.end()), edges_.end());
    compactAt_ = std::max<std::size_t>(1024, edges_.size() * 2);
}

std::size_t Axis::nearest(double position) const
{
    auto it = std::lower_bound(edges_.begin(), edges_.end(), position);
    if (it == edges_.end())
        return edges_.size() - 1;
    std::size_t i = std::size_t(it - edges_.begin());
    if (i > 0 && std::abs(edges_[i - 1] - position) <= std::abs(*it - position))
        return i - 1;
    return i;
}

std::string cellReference(std::size_t row, std::size_t col)
{
    std::string letters;
    std::size_t n = col + 1;
    while (n > 0) {
        letters.insert(letters.begin(), char('A' + (n - 1) % 26));
        n = (n - 1) / 26;
    }
    return letters + std::to_string(row + 1);
}

}  // namespace pt::engine::xlsx
