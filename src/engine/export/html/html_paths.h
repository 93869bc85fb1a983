#pragma once
// Lines and arrow heads of the item geometry as absolutely placed blocks: a straight
// stroke is a block as long as the segment and as thick as the pen, turned to its angle
// (its dashes a repeating gradient along it); a filled polygon is a block clipped to it.

#include <string>

#include "engine/prepared/item_geometry.h"

namespace pt::engine::html {

// The blocks of one painted path, each on its own line; "" for what has no HTML form
// (curves).
std::string pathBlocks(const PathPaint& paint);

}  // namespace pt::engine::html
