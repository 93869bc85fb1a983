#include "engine/core/dataset.h"

#include "base/strings.h"

namespace pt::engine {

std::optional<std::size_t> Dataset::fieldIndex(std::string_view name) const
{
    const auto& list = fields();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (equalsIgnoreCase(list[i].name, name))
            return i;
    return std::nullopt;
}

MemoryDataset::MemoryDataset(std::vector<FieldInfo> fields, std::vector<std::vector<Variant>> rows)
    : fields_(std::move(fields)), rows_(std::move(rows))
{
}

Variant MemoryDataset::value(std::size_t field) const
{
    if (row_ >= rows_.size() || field >= rows_[row_].size())
        return {};
    return rows_[row_][field];
}

}  // namespace pt::engine
