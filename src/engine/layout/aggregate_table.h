#pragma once
// The aggregates (SUM, AVG, MIN, MAX, COUNT) of a report's memos: each adds up the rows
// of one data band and starts again once the band showing it has printed (a group
// footer per group, a page footer per page), unless its flags ask for a running total.

#include "engine/layout/aggregate_value.h"
#include "engine/model/band.h"
#include "engine/script/ast.h"
#include "engine/script/interpreter.h"

#include <map>
#include <optional>
#include <vector>

namespace pt::engine::layout {

class AggregateTable {
public:
    // `dataBand` is the band whose rows count; `container` the band showing the value.
    void add(const script::Expr& node, const model::Band* dataBand, const model::Band* container);

    // A row of `dataBand` printed (or was skipped as invisible: `visible` false).
    void accumulate(const model::Band& dataBand, bool visible, script::Interpreter& interpreter);
    // `container` has printed: its aggregates start again.
    void resetAfter(const model::Band& container);
    void resetAll();

    std::optional<Variant> value(const script::Expr& node) const;

private:
    struct Entry {
        script::AggregateInfo info;
        const model::Band* dataBand = nullptr;
        const model::Band* container = nullptr;
        AggregateValue value{AggregateKind::Sum};
    };
    std::map<const script::Expr*, Entry> entries_;
};

}  // namespace pt::engine::layout
