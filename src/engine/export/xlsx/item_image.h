#pragma once
// A picture or barcode item drawn on its own, the way the page images draw it, as a
// PNG file of its box: what a sheet shows as a drawing.

#include "engine/export/jpeg/page_painter.h"
#include "engine/prepared/prepared_report.h"

#include <string>

namespace pt::engine::xlsx {

// Does the item become a drawing of the sheet?
bool isDrawing(const PreparedItem& item);

class ItemImages {
public:
    // The item's box (frame and fill included) at twice the screen resolution.
    std::string png(const PreparedItem& item);

private:
    raster::PagePainter painter_;
};

}  // namespace pt::engine::xlsx
