#include "engine/prepared/prepared_report.h"

namespace pt::engine {

bool Raster::hasAlpha() const
{
    for (std::size_t i = 3; i < rgba.size(); i += 4)
        if (rgba[i] != 255)
            return true;
    return false;
}

const PreparedItem* PreparedPage::find(const std::string& name) const
{
    for (const auto& item : items)
        if (item.name == name)
            return &item;
    return nullptr;
}

}  // namespace pt::engine
