/*
 * Builds one axis of the sheet grid from edge positions. addEdge() gathers them, compacting the
 * list to distinct values as it grows, and finish() sorts them and merges close ones. limit()
 * thins them to a column budget, while nearest() and spanAt() map page positions to edges and
 * spans. cellReference() names a cell in A1 style.
 */
#include "engine/export/xlsx/sheet_grid.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>

namespace pt::engine::xlsx {

void Axis::finish(double tolerance)
{
    // Each edge is compared with the last kept one, not with its neighbour: with tolerance 1, the
    // edges 0, 0.4, 0.8 and 1.2 keep only 0 and 1.2.
    std::sort(edges_.begin(), edges_.end());
    std::vector<double> merged;
    for (double e : edges_)
        if (merged.empty() || e - merged.back() >= tolerance)
            merged.push_back(e);
    edges_ = std::move(merged);
}

void Axis::limit(std::size_t maxEdges)
{
    const std::size_t n = edges_.size();
    if (n <= std::max<std::size_t>(maxEdges, 2))
        return;
    // The kept edges as a linked list; each inner edge queued by the span its removal leaves.
    std::vector<std::size_t> prev(n), next(n);
    for (std::size_t i = 0; i < n; ++i)
        prev[i] = i - 1, next[i] = i + 1;
    // The key is the width of both spans around edge i, and the index breaks ties in favour of the
    // earlier edge: with edges 0, 10, 12, 40 and a limit of 3, edge 1 (width 12) goes before edge
    // 2 (width 30).
    auto joined = [&](std::size_t i) { return std::pair{edges_[next[i]] - edges_[prev[i]], i}; };
    std::set<std::pair<double, std::size_t>> queue;
    for (std::size_t i = 1; i + 1 < n; ++i)
        queue.insert(joined(i));
    std::vector<bool> kept(n, true);
    for (std::size_t count = n; count > std::max<std::size_t>(maxEdges, 2); --count) {
        const std::size_t i = queue.begin()->second;
        queue.erase(queue.begin());
        kept[i] = false;
        const std::size_t before = prev[i], after = next[i];
        // A neighbour's key depends on its links, so it is erased before they change and queued
        // again with its new width.
        if (before > 0)
            queue.erase(joined(before));
        if (after + 1 < n)
            queue.erase(joined(after));
        next[before] = after;
        prev[after] = before;
        if (before > 0)
            queue.insert(joined(before));
        if (after + 1 < n)
            queue.insert(joined(after));
    }
    std::vector<double> left;
    left.reserve(maxEdges);
    for (std::size_t i = 0; i < n; ++i)
        if (kept[i])
            left.push_back(edges_[i]);
    edges_ = std::move(left);
}

void Axis::compact()
{
    std::sort(edges_.begin(), edges_.end());
    edges_.erase(std::unique(edges_.begin(), edges_.end()), edges_.end());
    // The next compaction waits until the list doubles, with 1024 entries at least: 700 distinct
    // edges compact again at 1400 entries.
    compactAt_ = std::max<std::size_t>(1024, edges_.size() * 2);
}

std::size_t Axis::nearest(double position) const
{
    auto it = std::lower_bound(edges_.begin(), edges_.end(), position);
    if (it == edges_.end())
        return edges_.size() - 1;
    std::size_t i = std::size_t(it - edges_.begin());
    // A tie goes to the lower edge: with edges 0, 10 and 20, position 15 returns 1.
    if (i > 0 && std::abs(edges_[i - 1] - position) <= std::abs(*it - position))
        return i - 1;
    return i;
}

std::size_t Axis::spanAt(double position) const
{
    if (edges_.size() < 2)
        return 0;
    const auto after = std::upper_bound(edges_.begin(), edges_.end(), position);
    // A position on an edge belongs to the span starting there: with edges 0, 10 and 20, position
    // 10 gives span 1, and 25 is clamped to span 1.
    const std::size_t i = after == edges_.begin() ? 0 : std::size_t(after - edges_.begin()) - 1;
    return std::min(i, edges_.size() - 2);
}

std::string cellReference(std::size_t row, std::size_t col)
{
    std::string letters;
    // Letters count in bijective base 26: column 0 is A, 25 is Z and 26 is AA.
    std::size_t n = col + 1;
    while (n > 0) {
        letters.insert(letters.begin(), char('A' + (n - 1) % 26));
        n = (n - 1) / 26;
    }
    return letters + std::to_string(row + 1);
}

}  // namespace pt::engine::xlsx
