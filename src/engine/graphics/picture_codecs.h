#pragma once
// The decoders behind decodePicture, one per format. Each throws PictureError.

#include <cstdint>
#include <string_view>

#include "engine/prepared/prepared_report.h"

namespace pt::engine {

struct PictureSize {
    std::int64_t width = 0, height = 0;
};

// The size a picture's header states, read without decoding any pixel.
PictureSize pngSize(std::string_view bytes);
PictureSize jpegSize(std::string_view bytes);
PictureSize bmpSize(std::string_view bytes);

Raster decodePng(std::string_view bytes);
Raster decodeJpeg(std::string_view bytes);
// A BMP file, or a device-independent bitmap starting at its info header.
Raster decodeBmp(std::string_view bytes);

}  // namespace pt::engine
