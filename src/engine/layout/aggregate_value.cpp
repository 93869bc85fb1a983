/*
 * Accumulates one aggregate between resets: SUM and AVG add the numeric form of each value, MIN
 * and MAX keep the extreme value as it was given, and COUNT counts rows; result() turns that state
 * into a Variant.
 */
#include "engine/layout/aggregate_value.h"

#include <cmath>
#include <optional>

namespace pt::engine::layout {

namespace {

std::optional<double> numberOf(const Variant& v)
{
    switch (v.type()) {
    case Variant::Type::Boolean: return v.get<bool>() ? 1.0 : 0.0;
    case Variant::Type::Integer: return double(v.get<std::int64_t>());
    case Variant::Type::Float: return v.get<double>();
    // A currency holds a scaled integer, divided here by its scale.
    case Variant::Type::Currency: return double(v.get<Currency>().scaled) / double(kCurrencyScale);
    case Variant::Type::DateTime: return v.get<DateTime>().days;
    case Variant::Type::String: {
        const std::string& s = v.get<std::string>();
        if (s.empty())
            return std::nullopt;
        try {
            std::size_t used = 0;
            // The whole string must be read: "12.5" gives 12.5, while "12abc" is no number; stod's
            // exceptions (no digits, out of range) mean none too.
            double d = std::stod(s, &used);
            if (used == s.size())
                return d;
        } catch (...) {
        }
        return std::nullopt;
    }
    default: return std::nullopt;
    }
}

// Negative when a < b; strings that are not numbers compare as text.
int compare(const Variant& a, const Variant& b)
{
    auto na = numberOf(a), nb = numberOf(b);
    if (na && nb)
        return *na < *nb ? -1 : (*na > *nb ? 1 : 0);
    if (a.is<std::string>() && b.is<std::string>())
        return a.get<std::string>().compare(b.get<std::string>());
    // Values that are neither both numeric nor both strings compare equal, so they never replace
    // the extreme.
    return 0;
}

}  // namespace

void AggregateValue::add(const Variant& value)
{
    // Every call counts a row, nulls included; count_ counts only the values used.
    ++rows_;
    if (value.isNull())
        return;
    if (kind_ == AggregateKind::Min || kind_ == AggregateKind::Max) {
        if (extreme_.isNull()) {
            extreme_ = value;
        } else {
            int c = compare(value, extreme_);
            if ((kind_ == AggregateKind::Min && c < 0) || (kind_ == AggregateKind::Max && c > 0))
                extreme_ = value;
        }
        ++count_;
        return;
    }
    auto n = numberOf(value);
    if (!n)
        return;
    // Booleans count as integers, so summing 2 and true answers the integer 3.
    if (!value.is<std::int64_t>() && !value.is<bool>())
        allIntegers_ = false;
    sum_ += *n;
    ++count_;
}

Variant AggregateValue::result() const
{
    switch (kind_) {
    case AggregateKind::Count: return std::int64_t(rows_);
    case AggregateKind::Min:
    // MIN or MAX with no value yet answers the integer 0.
    case AggregateKind::Max: return extreme_.isNull() ? Variant(std::int64_t(0)) : extreme_;
    case AggregateKind::Avg: return count_ == 0 ? 0.0 : sum_ / double(count_);
    case AggregateKind::Sum:
        // An all-integer sum comes back as an integer only below 9e15, where a double still holds
        // each integer exactly; larger sums stay a double.
        if (allIntegers_ && std::abs(sum_) < 9.0e15)
            return std::int64_t(std::llround(sum_));
        return sum_;
    }
    return {};
}

void AggregateValue::reset()
{
    sum_ = 0;
    count_ = 0;
    rows_ = 0;
    allIntegers_ = true;
    extreme_ = Variant();
}

}  // namespace pt::engine::layout
