/*
 * Keeps, for each aggregate number, the values its successive showings ended with, in showing
 * order; the outer list grows on demand, and a lookup past what was recorded answers null.
 */
#include "engine/layout/aggregate_forecast.h"

#include <utility>

namespace pt::engine::layout {

void AggregateForecast::record(std::size_t aggregate, Variant value)
{
    if (values_.size() <= aggregate)
        values_.resize(aggregate + 1);
    values_[aggregate].push_back(std::move(value));
}

const Variant* AggregateForecast::recorded(std::size_t aggregate, std::size_t showing) const
{
    if (aggregate >= values_.size() || showing >= values_[aggregate].size())
        return nullptr;
    return &values_[aggregate][showing];
}

}  // namespace pt::engine::layout
