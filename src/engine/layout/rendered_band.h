#pragma once
// A band evaluated for one printing: its views, placed relative to the band's top-left,
// and the height it takes after stretching.

#include "engine/layout/view_renderer.h"

#include <vector>

namespace pt::engine::layout {

struct RenderedBand {
    std::vector<RenderedView> views;
    double height = 0;
};

// Cuts a band to `height`: objects starting below it are dropped, the others end at it.
void clipBand(RenderedBand& band, double height);

}  // namespace pt::engine::layout
