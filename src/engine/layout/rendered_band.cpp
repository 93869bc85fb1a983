/*
 * Cuts a rendered band to a height: views starting at or below it, within kLayoutEpsilon, are
 * dropped and the rest shortened to end there.
 */
#include "engine/layout/rendered_band.h"

#include <algorithm>

namespace pt::engine::layout {

void clipBand(RenderedBand& band, double height)
{
    std::erase_if(band.views,
                  [&](const RenderedView& v) { return v.geometry.box.y >= height - kLayoutEpsilon; });
    for (auto& view : band.views)
        view.geometry.box.h = std::min(view.geometry.box.h, height - view.geometry.box.y);
    band.height = height;
}

}  // namespace pt::engine::layout
