/*
 * Reads PNG bytes through libpng's simplified memory API. beginRead fills a png_image from the
 * header, pngSize takes only the dimensions, and decodePng finishes the read into a packed RGBA
 * raster. Failures throw PictureError carrying libpng's message.
 */
#include <png.h>

#include <cstring>

#include "engine/graphics/picture.h"
#include "engine/graphics/picture_codecs.h"

namespace pt::engine {

namespace {

// Reads the header into `image`; the caller frees it.
void beginRead(png_image& image, std::string_view bytes)
{
    // The struct must be zeroed and carry its version before the begin call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        throw PictureError(std::string("Cannot read PNG picture: ") + image.message);
}

}  // namespace

PictureSize pngSize(std::string_view bytes)
{
    png_image image;
    beginRead(image, bytes);
    const PictureSize size{image.width, image.height};
    png_image_free(&image);
    return size;
}

Raster decodePng(std::string_view bytes)
{
    png_image image;
    beginRead(image, bytes);
    image.format = PNG_FORMAT_RGBA;
    Raster raster;
    raster.width = static_cast<int>(image.width);
    raster.height = static_cast<int>(image.height);
    // The buffer is sized for the RGBA format set just above.
    raster.rgba.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 asks for rows packed back to back.
    if (!png_image_finish_read(&image, nullptr, raster.rgba.data(), 0, nullptr)) {
        const std::string message = image.message;
        png_image_free(&image);
        throw PictureError("Cannot read PNG picture: " + message);
    }
    return raster;
}

}  // namespace pt::engine
