#pragma once
// Decoding JPEG bytes and PPM rasters in the export tests.

#include "engine/prepared/prepared_report.h"

#include <string>
#include <vector>

namespace pt::engine::test_raster {

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    Color at(double xPx, double yPx) const
    {
        std::size_t i = (std::size_t(yPx) * width + std::size_t(xPx)) * 3;
        return Color::rgb(rgb[i], rgb[i + 1], rgb[i + 2]);
    }
};

Image decodeJpeg(const std::string& jpeg);
Image readPpm(const std::string& bytes);

}  // namespace pt::engine::test_raster
