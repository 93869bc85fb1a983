#pragma once
// The decoders behind decodePicture, one per format. Each throws PictureError.

#include <string_view>

#include "engine/prepared/prepared_report.h"

namespace pt::engine {

Raster decodePng(std::string_view bytes);
Raster decodeJpeg(std::string_view bytes);
// A BMP file, or a device-independent bitmap starting at its info header.
Raster decodeBmp(std::string_view bytes);

}  // namespace pt::engine
