/*
 * Keeps a stack of the data bands in progress, each pushed by a Scope for its lifetime, and lists
 * the headers that a new page prints again.
 */
#include "engine/layout/active_data_bands.h"

#include <algorithm>

namespace pt::engine::layout {

ActiveDataBands::Scope::Scope(ActiveDataBands& bands, const DataNode& node, DataCursor* cursor)
    : bands_(bands)
{
    entry_.node = &node;
    entry_.cursor = cursor;
    // Stores the address of this scope's own entry, so scopes must end in reverse order of
    // creation, and an Entry stays valid only while its Scope lives.
    bands_.entries_.push_back(&entry_);
}

ActiveDataBands::Scope::~Scope() { bands_.entries_.pop_back(); }

bool ActiveDataBands::iterates(const DataCursor* cursor) const
{
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry* e) { return e->cursor == cursor; });
}

std::vector<const model::Band*> ActiveDataBands::headersToReprint(const model::Band* breaking,
                                                                  const std::optional<PageMark>& lifted) const
{
    // A mark moves when it lies on the lifted page at or after the lifted item. With lifted at {3,
    // 5}, {3, 7} moves, but {3, 4} and {2, 9} do not.
    auto moving = [&](const PageMark& at) {
        return lifted && at.page == lifted->page && at.item >= lifted->item;
    };
    std::vector<const model::Band*> out;
    // Outermost first, with each data header ahead of its groups' headers.
    for (const Entry* e : entries_) {
        const DataNode& node = *e->node;
        if (e->headerPrinted && node.header && node.header->reprintOnNewPage && node.header != breaking &&
            !moving(e->headerAt))
            out.push_back(node.header);
        // Bounded by both counts; a group with no recorded mark counts as not moving.
        for (std::size_t g = 0; g < e->openGroups && g < node.groups.size(); ++g) {
            const model::Band* header = node.groups[g].header;
            const bool moves = g < e->groupsAt.size() && moving(e->groupsAt[g]);
            if (header->reprintOnNewPage && header != breaking && !moves)
                out.push_back(header);
        }
    }
    return out;
}

}  // namespace pt::engine::layout
