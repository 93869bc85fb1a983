#include "engine/layout/aggregate_table.h"

namespace pt::engine::layout {

namespace {

AggregateKind kindOf(script::AggregateFunction f)
{
    switch (f) {
    case script::AggregateFunction::Sum: return AggregateKind::Sum;
    case script::AggregateFunction::Avg: return AggregateKind::Avg;
    case script::AggregateFunction::Min: return AggregateKind::Min;
    case script::AggregateFunction::Max: return AggregateKind::Max;
    case script::AggregateFunction::Count: return AggregateKind::Count;
    }
    return AggregateKind::Sum;
}

constexpr int kCountInvisible = 1;
constexpr int kRunningTotal = 2;

}  // namespace

void AggregateTable::add(const script::Expr& node, const model::Band* dataBand, const model::Band* container)
{
    Entry e;
    e.info = script::aggregateInfo(node);
    e.dataBand = dataBand;
    e.container = container;
    e.value = AggregateValue(kindOf(e.info.function));
    entries_.insert_or_assign(&node, std::move(e));
}

void AggregateTable::accumulate(const model::Band& dataBand, bool visible, script::Interpreter& interpreter)
{
    for (auto& [node, e] : entries_) {
        if (e.dataBand != &dataBand)
            continue;
        if (!visible && !(e.info.flags & kCountInvisible))
            continue;
        if (e.info.function == script::AggregateFunction::Count || !e.info.expression)
            e.value.addRow();
        else
            e.value.add(interpreter.evaluate(*e.info.expression));
    }
}

void AggregateTable::resetAfter(const model::Band& container)
{
    for (auto& [node, e] : entries_)
        if (e.container == &container && !(e.info.flags & kRunningTotal))
            e.value.reset();
}

void AggregateTable::resetAll()
{
    for (auto& [node, e] : entries_)
        e.value.reset();
}

std::optional<Variant> AggregateTable::value(const script::Expr& node) const
{
    auto it = entries_.find(&node);
    if (it == entries_.end())
        return std::nullopt;
    return it->second.value.result();
}

}  // namespace pt::engine::layout
