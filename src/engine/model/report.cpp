/*
 * Lookups on a Report, each a linear scan with a case-insensitive compare that returns the first
 * match or nullptr. Pages are scanned in order. For views, each page's own views are searched
 * before the views of its bands.
 */
#include "engine/model/report.h"

#include "base/strings.h"

namespace pt::engine::model {

std::vector<std::string> Report::scriptLines() const
{
    // An empty script gives no lines at all, whatever splitLines would return for an empty text.
    if (scriptText.empty())
        return {};
    return splitLines(scriptText);
}

Page* Report::findPage(std::string_view name)
{
    for (auto& page : pages)
        if (equalsIgnoreCase(page->name, name))
            return page.get();
    return nullptr;
}

Band* Report::findBand(std::string_view name)
{
    for (auto& page : pages)
        for (auto& band : page->bands)
            if (equalsIgnoreCase(band->name, name))
                return band.get();
    return nullptr;
}

// Search order matters for duplicate names: page views come first, then band views, page by page.
View* Report::findView(std::string_view name)
{
    for (auto& page : pages) {
        for (auto& view : page->views)
            if (equalsIgnoreCase(view->name, name))
                return view.get();
        for (auto& band : page->bands)
            for (auto& view : band->views)
                if (equalsIgnoreCase(view->name, name))
                    return view.get();
    }
    return nullptr;
}

const Style* Report::findStyle(std::string_view name) const
{
    for (const auto& style : styles)
        if (equalsIgnoreCase(style.name, name))
            return &style;
    return nullptr;
}

const Variable* Report::findVariable(std::string_view name) const
{
    for (const auto& variable : variables)
        if (!variable.isCategory && equalsIgnoreCase(variable.name, name))
            return &variable;
    return nullptr;
}

}  // namespace pt::engine::model
