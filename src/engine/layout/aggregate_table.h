#pragma once
// The aggregates (SUM, AVG, MIN, MAX, COUNT) of a report's memos: each adds up the rows
// of one data band and starts again once the band showing it has printed (a group
// footer per group, a page footer per page), unless its flags ask for a running total.
// A band printing ahead of the rows (title, page or column header, header, group header)
// shows instead what its aggregates end with before the band prints again: a pass
// records those values into a forecast, and a later pass shows them.

#include "engine/layout/aggregate_forecast.h"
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
    // Some aggregate is shown ahead of its rows: a pass must record it first.
    bool anyAhead() const;

    // A pass begins: values start anew; it records the values shown ahead of their rows
    // into `forecast`, or shows those recorded there by an earlier pass.
    enum class Forecasting { None, Record, Show };
    void startPass(Forecasting mode, AggregateForecast* forecast);
    // The pass has ended: the showings still open end with the values reached.
    void endPass();
    // `container` begins printing (not again on a new page): its aggregates shown ahead
    // of their rows start a new showing.
    void showingBegins(const model::Band& container);

    // A row of `dataBand` printed (or was skipped as invisible: `visible` false).
    void accumulate(const model::Band& dataBand, bool visible, script::Interpreter& interpreter);
    // `container` has printed: its aggregates start again.
    void resetAfter(const model::Band& container);

    std::optional<Variant> value(const script::Expr& node) const;

private:
    struct Entry {
        script::AggregateInfo info;
        const model::Band* dataBand = nullptr;
        const model::Band* container = nullptr;
        AggregateValue value{AggregateKind::Sum};
        std::size_t number = 0;  // in the order added: the same in every pass
        bool ahead = false;
        std::size_t showings = 0;  // begun in this pass
    };
    std::map<const script::Expr*, Entry> entries_;
    Forecasting forecasting_ = Forecasting::None;
    AggregateForecast* forecast_ = nullptr;
};

}  // namespace pt::engine::layout
