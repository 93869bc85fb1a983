/*
 * Works out each band's outline depth by walking the page's data band tree, gives child band
 * chains their starter's level, and adds an outline entry with the evaluated outline text each
 * time such a band prints.
 */
#include "engine/layout/outline_entries.h"

#include "base/strings.h"
#include "engine/layout/report_builder.h"
#include "engine/script/variant_ops.h"

namespace pt::engine::layout {

namespace {

bool hasOutline(const model::Band* band) { return band && !trimView(band->outlineText).empty(); }

void levelsOfNode(const DataNode& node, int base, std::map<const model::Band*, int>& levels)
{
    if (node.header)
        levels[node.header] = base;
    if (node.footer)
        levels[node.footer] = base;
    // Each group header with an outline text pushes the later groups, its own footer and the data
    // band one level deeper. Example: base 0 and two groups, both with text: headers at 0 and 1,
    // footers at 1 and 2, band at 2.
    int level = base;
    for (const GroupNode& group : node.groups) {
        if (group.header)
            levels[group.header] = level;
        if (hasOutline(group.header))
            ++level;
        if (group.footer)
            levels[group.footer] = level;
    }
    levels[node.band] = level;
    // Details nest under the master row only when the master band has an outline text.
    const int inner = hasOutline(node.band) ? level + 1 : level;
    for (const auto& detail : node.details)
        levelsOfNode(*detail, inner, levels);
}

}  // namespace

std::map<const model::Band*, int> outlineLevels(const model::Page& page, const PageBands& bands)
{
    std::map<const model::Band*, int> levels;
    for (const auto& master : bands.masters)
        levelsOfNode(*master, 0, levels);
    // try_emplace keeps the levels the tree set and gives every other band of the page level 0.
    for (const auto& band : page.bands)
        levels.try_emplace(band.get(), 0);
    // A chain of child bands takes the level of the band that starts it.
    for (std::size_t round = 0; round < page.bands.size(); ++round) {
        bool changed = false;
        for (const auto& band : page.bands)
            if (const model::Band* child = findChildBand(page, *band)) {
                int& level = levels[child];
                if (level != levels[band.get()]) {
                    level = levels[band.get()];
                    changed = true;
                }
            }
        if (!changed)
            break;
    }
    return levels;
}

void ReportBuilder::addOutlineEntry(const model::Band& band, double top)
{
    // The pass that only counts pages keeps no entries and evaluates nothing for them;
    // a header printed again on a new page already has its entry.
    if (!hasOutline(&band) || !cursor_.keepsItems() || &band == reprinting_)
        return;
    currentObject_ = band.name;
    const auto level = outlineLevels_.find(&band);
    OutlineEntry entry;
    entry.text = script::toString(interpreter_.evaluate(band.outlineText), interpreter_.rules());
    // A band absent from the map goes in at level 0.
    entry.level = level != outlineLevels_.end() ? level->second : 0;
    entry.y = top;
    cursor_.addOutlineEntry(std::move(entry));
}

}  // namespace pt::engine::layout
