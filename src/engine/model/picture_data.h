#pragma once
// Pictures stored in a template: Picture.PropData holds a property stream with one
// binary "Data" value: the graphic class name, then the image (PNG, JPEG, BMP, GIF or
// metafile), sometimes behind a 4-byte size.

#include "engine/model/view.h"

#include <string_view>

namespace pt::engine::model {

// The picture's format by the image bytes' signature.
PictureFormat detectPictureFormat(std::string_view bytes);

// Fills format, graphicClass and bytes from a PropData hex text; false when it holds
// no readable picture (the picture stays empty).
bool readPicturePropData(std::string_view hex, Picture& picture);

}  // namespace pt::engine::model
