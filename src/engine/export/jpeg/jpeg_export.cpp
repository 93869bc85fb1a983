#include "engine/export/jpeg/jpeg_export.h"

#include "base/errors.h"
#include "engine/export/jpeg/page_painter.h"

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <memory>
#include <vector>

namespace pt::engine {

namespace {

// libjpeg reports fatal errors through a callback that must not return.
struct JpegError {
    jpeg_error_mgr manager;
};

[[noreturn]] void onJpegError(j_common_ptr info)
{
    char message[JMSG_LENGTH_MAX];
    info->err->format_message(info, message);
    throw Exception(std::string("JPEG encoding failed: ") + message);
}

std::string encode(cairo_surface_t* surface, int quality)
{
    int width = cairo_image_surface_get_width(surface);
    int height = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);

    jpeg_compress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = onJpegError;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    struct Cleanup {
        jpeg_compress_struct* info;
        unsigned char** buffer;
        ~Cleanup()
        {
            jpeg_destroy_compress(info);
            std::free(*buffer);
        }
    } cleanup{&info, &buffer};

    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    info.density_unit = 1;  // dots per inch
    info.X_density = info.Y_density = 96;
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(std::size_t(width) * 3);
    while (info.next_scanline < info.image_height) {
        auto* pixels = reinterpret_cast<const std::uint32_t*>(data + std::size_t(info.next_scanline) * stride);
        for (int x = 0; x < width; ++x) {
            row[x * 3] = (pixels[x] >> 16) & 0xFF;
            row[x * 3 + 1] = (pixels[x] >> 8) & 0xFF;
            row[x * 3 + 2] = pixels[x] & 0xFF;
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    return std::string(reinterpret_cast<const char*>(buffer), size);
}

}  // namespace

std::string exportJpeg(const PreparedReport& report, const JpegSettings& settings)
{
    raster::PagePainter painter;
    std::string out;
    for (const auto& page : report.pages) {
        auto surface = painter.paint(page, settings.dpi);
        out += encode(surface.get(), settings.quality);
    }
    return out;
}

}  // namespace pt::engine
