/*
 * Turns a cairo image surface into PNG bytes. Its premultiplied native-endian words are unpacked
 * into a packed straight-alpha RGBA buffer. That buffer goes to libpng's simplified write API
 * twice: once to learn the size, once to fill a string of that size. Failure in either call
 * throws.
 */
#include "engine/export/jpeg/surface_png.h"

#include "base/errors.h"

#include <png.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace pt::engine::raster {
namespace {

// cairo keeps pixels premultiplied, one native-endian word each; PNG wants them straight.
std::vector<std::uint8_t> straightRgba(cairo_surface_t* surface, int width, int height)
{
    // Any format other than ARGB32 is treated as opaque, and the top byte of each word is ignored.
    const bool opaque = cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32;
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* rows = cairo_image_surface_get_data(surface);
    std::vector<std::uint8_t> rgba(std::size_t(width) * std::size_t(height) * 4);
    std::uint8_t* out = rgba.data();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x, out += 4) {
            std::uint32_t pixel;
            // Each pixel is copied out as one native-endian word, so the shifts below pick the
            // channels whatever the byte order.
            std::memcpy(&pixel, rows + std::ptrdiff_t(y) * stride + std::ptrdiff_t(x) * 4, 4);
            const unsigned alpha = opaque ? 255 : pixel >> 24;
            const auto straight = [alpha](unsigned c) {
                // Un-premultiplies with rounding: c 100 with alpha 128 gives (25500 + 64) / 128 =
                // 199. Alpha 0 or 255 leaves the channel as stored.
                return std::uint8_t(alpha == 0 || alpha == 255 ? c : (c * 255 + alpha / 2) / alpha);
            };
            out[0] = straight(pixel >> 16 & 0xFF);
            out[1] = straight(pixel >> 8 & 0xFF);
            out[2] = straight(pixel & 0xFF);
            out[3] = std::uint8_t(alpha);
        }
    }
    return rgba;
}

}  // namespace

std::string pngOfSurface(cairo_surface_t* surface)
{
    cairo_surface_flush(surface);
    png_image image;
    // libpng's simplified API wants the structure zeroed before the version is set.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(cairo_image_surface_get_width(surface));
    image.height = static_cast<png_uint_32>(cairo_image_surface_get_height(surface));
    image.format = PNG_FORMAT_RGBA;
    const std::vector<std::uint8_t> rgba = straightRgba(surface, int(image.width), int(image.height));
    // The first call measures, the second writes.
    png_alloc_size_t size = 0;
    std::string bytes;
    // With a null buffer, libpng only stores the needed size in size. Row stride 0 means packed
    // rows of width x 4 bytes.
    if (png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr)) {
        bytes.resize(size);
        if (png_image_write_to_memory(&image, bytes.data(), &size, 0, rgba.data(), 0, nullptr)) {
            bytes.resize(size);
            return bytes;
        }
    }
    // On failure, libpng leaves its reason in image.message.
    throw Exception(std::string("Cannot write a sheet picture: ") + image.message);
}

}  // namespace pt::engine::raster
