/*
 * Decodes JPEG bytes through libjpeg and reads binary PPM data, each into an Image of 8-bit RGB
 * samples with three bytes a pixel, row after row. The export tests use it to look at the pixels
 * of what they wrote.
 */
#include "decoded_image.h"

#include <jpeglib.h>

#include <sstream>

namespace pt::engine::test_raster {

Image decodeJpeg(const std::string& jpeg)
{
    jpeg_decompress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size());
    jpeg_read_header(&info, TRUE);
    // Asking for JCS_RGB makes libjpeg convert whatever colour space the file holds, so the buffer
    // always gets three samples a pixel.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    Image img;
    img.width = int(info.output_width);
    img.height = int(info.output_height);
    img.rgb.resize(std::size_t(img.width) * img.height * 3);
    while (info.output_scanline < info.output_height) {
        // Each scanline is decoded straight into its own row, at output_scanline times width times
        // 3 bytes.
        JSAMPROW row = &img.rgb[std::size_t(info.output_scanline) * img.width * 3];
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return img;
}

Image readPpm(const std::string& bytes)
{
    std::istringstream in(bytes);
    std::string magic;
    int maxValue = 0;
    Image img;
    in >> magic >> img.width >> img.height >> maxValue;
    // This skips the single whitespace byte after the maximum value, where the binary samples
    // begin; maxValue is read but not used, so one byte a sample is taken.
    in.get();
    img.rgb.resize(std::size_t(img.width) * img.height * 3);
    in.read(reinterpret_cast<char*>(img.rgb.data()), std::streamsize(img.rgb.size()));
    return img;
}

}  // namespace pt::engine::test_raster
