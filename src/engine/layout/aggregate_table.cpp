/*
 * Keeps one entry per aggregate expression node, keyed by the node's address, and runs it through
 * each pass. startPass resets every value. showingBegins opens a new showing for the ahead
 * aggregates of a container. accumulate adds the rows of the matching data band. resetAfter
 * restarts the other aggregates once their container printed. In a Record pass the value each
 * ahead showing ends with goes into the forecast, by showingBegins or endPass; in a Show pass
 * value() answers that recorded value instead of the partial one.
 */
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
    // Reached only for a value outside the listed enumerators, which falls back to SUM.
    return AggregateKind::Sum;
}

// Bits of the aggregate's flags: count rows of invisible bands too, and keep a running total that
// no container printing resets.
constexpr int kCountInvisible = 1;
constexpr int kRunningTotal = 2;

// Bands that print before the rows they introduce.
bool printsAhead(const model::Band* band)
{
    if (!band)
        return false;
    switch (band->kind) {
    case model::BandKind::ReportTitle:
    case model::BandKind::PageHeader:
    case model::BandKind::ColumnHeader:
    case model::BandKind::Header:
    case model::BandKind::GroupHeader: return true;
    default: return false;
    }
}

}  // namespace

void AggregateTable::add(const script::Expr& node, const model::Band* dataBand, const model::Band* container)
{
    Entry e;
    e.info = script::aggregateInfo(node);
    e.dataBand = dataBand;
    e.container = container;
    e.value = AggregateValue(kindOf(e.info.function));
    // A running total shows what went before, as it was asked to.
    e.ahead = printsAhead(container) && !(e.info.flags & kRunningTotal);
    auto found = entries_.find(&node);
    // Adding a node again keeps its number, so forecast slots stay aligned from pass to pass; a
    // new node takes the count before it, e.g. the third distinct node gets 2.
    e.number = found != entries_.end() ? found->second.number : entries_.size();
    entries_.insert_or_assign(&node, std::move(e));
}

bool AggregateTable::anyAhead() const
{
    for (const auto& [node, e] : entries_)
        if (e.ahead)
            return true;
    return false;
}

void AggregateTable::startPass(Forecasting mode, AggregateForecast* forecast)
{
    // Without a forecast the pass neither records nor shows.
    forecasting_ = forecast ? mode : Forecasting::None;
    forecast_ = forecast;
    if (forecasting_ == Forecasting::Record)
        forecast_->clear();
    for (auto& [node, e] : entries_) {
        e.value.reset();
        e.showings = 0;
    }
}

void AggregateTable::endPass()
{
    if (forecasting_ != Forecasting::Record)
        return;
    for (auto& [node, e] : entries_)
        if (e.ahead && e.showings > 0)
            forecast_->record(e.number, e.value.result());
}

void AggregateTable::showingBegins(const model::Band& container)
{
    for (auto& [node, e] : entries_) {
        if (!e.ahead || e.container != &container)
            continue;
        // The previous showing ends here, so its value is appended before the reset; showing k
        // therefore lands at index k of the aggregate's list. The first showing has nothing before
        // it to record.
        if (forecasting_ == Forecasting::Record && e.showings > 0)
            forecast_->record(e.number, e.value.result());
        e.value.reset();
        ++e.showings;
    }
}

void AggregateTable::accumulate(const model::Band& dataBand, bool visible, script::Interpreter& interpreter)
{
    for (auto& [node, e] : entries_) {
        if (e.dataBand != &dataBand)
            continue;
        if (!visible && !(e.info.flags & kCountInvisible))
            continue;
        // COUNT, or an aggregate without an expression, adds a row whatever the row's value.
        if (e.info.function == script::AggregateFunction::Count || !e.info.expression)
            e.value.addRow();
        else
            e.value.add(interpreter.evaluate(*e.info.expression));
    }
}

void AggregateTable::resetAfter(const model::Band& container)
{
    for (auto& [node, e] : entries_)
        if (e.container == &container && !e.ahead && !(e.info.flags & kRunningTotal))
            e.value.reset();
}

std::optional<Variant> AggregateTable::value(const script::Expr& node) const
{
    auto it = entries_.find(&node);
    if (it == entries_.end())
        return std::nullopt;
    const Entry& e = it->second;
    // showings is 1 once the first showing began, so the current index is showings - 1; if the
    // recording pass never got that far, the partial value of this pass is answered.
    if (e.ahead && forecasting_ == Forecasting::Show && e.showings > 0)
        if (const Variant* recorded = forecast_->recorded(e.number, e.showings - 1))
            return *recorded;
    return e.value.result();
}

}  // namespace pt::engine::layout
