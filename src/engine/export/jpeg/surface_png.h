#pragma once
// A painted surface as a PNG file, for formats that embed drawn pictures (the workbook's
// drawings). Written with libpng, which both builds have: the Windows cairo is built
// without its own PNG support.

#include <cairo.h>

#include <string>

namespace pt::engine::raster {

// The pixels of an image surface (ARGB32 or RGB24) as PNG bytes, RGBA with straight
// alpha. Throws pt::Exception when libpng cannot write them.
std::string pngOfSurface(cairo_surface_t* surface);

}  // namespace pt::engine::raster
