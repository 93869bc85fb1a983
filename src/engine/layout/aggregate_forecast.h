#pragma once
// Aggregates a band shows ahead of the rows they add up: a group header showing its
// group's total, a report title the grand total. A first pass records the value each
// showing ends with; the next pass shows the recorded values, in the same order.

#include "engine/core/variant.h"

#include <cstddef>
#include <vector>

namespace pt::engine::layout {

class AggregateForecast {
public:
    // The showing of aggregate number `aggregate` that began last has ended with `value`.
    void record(std::size_t aggregate, Variant value);
    // What showing number `showing` (from 0) of the aggregate ended with in the recorded
    // pass; null when that pass did not get so far.
    const Variant* recorded(std::size_t aggregate, std::size_t showing) const;
    void clear() { values_.clear(); }

private:
    std::vector<std::vector<Variant>> values_;  // by aggregate, then by showing
};

}  // namespace pt::engine::layout
