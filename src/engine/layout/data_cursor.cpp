/*
 * Reads a data set's field values, falling back to a copy of the last remembered row once frozen
 * or past the end; rememberRow fills that copy while the set is on a row.
 */
#include "engine/layout/data_cursor.h"

namespace pt::engine::layout {

bool DataCursor::isEmpty()
{
    // Rewinds the set as a side effect, so callers must not rely on the row they were on.
    dataset_.first();
    return dataset_.eof();
}

Variant DataCursor::value(std::size_t field) const
{
    if (frozen_ || dataset_.eof())
        return field < lastRow_.size() ? lastRow_[field] : Variant();
    return dataset_.value(field);
}

FieldType DataCursor::fieldType(std::size_t field) const
{
    const auto& fields = dataset_.fields();
    return field < fields.size() ? fields[field].type : FieldType::Unknown;
}

void DataCursor::rememberRow()
{
    if (dataset_.eof())
        return;
    const std::size_t n = dataset_.fields().size();
    lastRow_.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        lastRow_[i] = dataset_.value(i);
}

}  // namespace pt::engine::layout
