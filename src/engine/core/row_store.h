#pragma once
// Rows of values packed into large blocks of bytes. A listing of a million rows keeps
// each row as its bytes and a short tag per value, where a vector of variants costs some
// 40 bytes a value plus an allocation per row and per longer text.

#include "base/memory_budget.h"
#include "engine/core/variant.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pt::engine {

class RowStore {
public:
    RowStore() = default;
    // Rows whose blocks and index are charged to `budget` (null: not counted).
    explicit RowStore(MemoryBudget* budget) : charge_(budget) {}

    // Throws MemoryBudgetExceeded, storing nothing, when the row's room does not fit the
    // budget.
    void append(std::span<const Variant> row);

    std::size_t size() const { return rows_.size(); }
    // What the rows occupy: the blocks and the row index.
    std::size_t bytes() const { return blockBytes_ + rows_.capacity() * sizeof(std::uint64_t); }

    // The values of row `index` (< size()), replacing what `values` held.
    void read(std::size_t index, std::vector<Variant>& values) const;

    static constexpr std::size_t kBlockSize = std::size_t{1} << 20;

private:
    std::vector<std::string> blocks_;
    // Where each row starts: its block in the high half, its offset in the low half.
    std::vector<std::uint64_t> rows_;
    std::size_t blockBytes_ = 0;
    std::string scratch_;  // the row being appended, encoded
    MemoryCharge charge_;  // bytes(), taken before it grows
};

}  // namespace pt::engine
