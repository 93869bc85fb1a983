#pragma once
// The running value of one aggregate (SUM, AVG, MIN, MAX, COUNT) between two resets.

#include "engine/core/variant.h"

#include <cstdint>

namespace pt::engine::layout {

enum class AggregateKind { Sum, Avg, Min, Max, Count };

class AggregateValue {
public:
    explicit AggregateValue(AggregateKind kind) : kind_(kind) {}

    void add(const Variant& value);
    // COUNT counts rows, whatever their value.
    void addRow() { ++rows_; }
    Variant result() const;
    void reset();
    AggregateKind kind() const { return kind_; }

private:
    AggregateKind kind_;
    double sum_ = 0;
    std::int64_t count_ = 0;  // values added (nulls skipped)
    std::int64_t rows_ = 0;
    bool allIntegers_ = true;
    Variant extreme_;  // MIN / MAX so far, null before the first value
};

}  // namespace pt::engine::layout
