#pragma once
// The document outline: a band with an outline text adds an entry each time it prints,
// nested under the entry of the band around it that has one (a group header's entry
// holds its rows' entries, a master row's entry its detail rows').

#include "engine/layout/band_tree.h"
#include "engine/model/page.h"

#include <map>

namespace pt::engine::layout {

// The depth in the outline of the entries of each band of a report page: 0 at the top,
// one more under each enclosing group header or master data band with an outline text.
// A group footer is inside its group; a child band sits beside the band naming it.
std::map<const model::Band*, int> outlineLevels(const model::Page& page, const PageBands& bands);

}  // namespace pt::engine::layout
