#pragma once
// A band evaluated for one printing: its views, placed relative to the band's top-left,
// and the height it takes after stretching.

#include "engine/layout/view_renderer.h"

#include <optional>
#include <vector>

namespace pt::engine::layout {

struct RenderedBand {
    std::vector<RenderedView> views;
    double height = 0;
    // What OnAfterCalcHeight decided for this printing.
    std::optional<double> scriptHeight;
    bool hidden = false;
};

// Cuts a band to `height`: objects starting below it are dropped, the others end at it.
void clipBand(RenderedBand& band, double height);

}  // namespace pt::engine::layout
