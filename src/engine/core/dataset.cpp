/*
 * Looks fields up by name for any dataset and builds the in-memory dataset whose value() unpacks
 * only the current row from its RowStore.
 */
#include "engine/core/dataset.h"

#include "base/strings.h"

namespace pt::engine {

std::optional<std::size_t> Dataset::fieldIndex(std::string_view name) const
{
    const auto& list = fields();
    // A linear search; of several names equal apart from case, the first wins.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (equalsIgnoreCase(list[i].name, name))
            return i;
    return std::nullopt;
}

MemoryDataset::MemoryDataset(std::vector<FieldInfo> fields, RowStore rows)
    : fields_(std::move(fields)), rows_(std::move(rows))
{
}

MemoryDataset::MemoryDataset(std::vector<FieldInfo> fields, const std::vector<std::vector<Variant>>& rows)
    : fields_(std::move(fields))
{
    for (const auto& row : rows)
        rows_.append(row);
}

Variant MemoryDataset::value(std::size_t field) const
{
    // Past the last row, and later for a field beyond the row's values, the result is Null.
    if (row_ >= rows_.size())
        return {};
    // The current row is decoded once into the mutable cache, so reading several fields of one row
    // unpacks it only once.
    if (unpackedRow_ != row_) {
        rows_.read(row_, unpacked_);
        unpackedRow_ = row_;
    }
    return field < unpacked_.size() ? unpacked_[field] : Variant();
}

}  // namespace pt::engine
