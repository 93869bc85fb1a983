/*
 * Decodes JPEG bytes held in memory with libjpeg, reading either only the header for the size or
 * every pixel into an RGBA raster. libjpeg reports fatal errors through a callback, so readJpeg
 * installs one that formats the message and longjmps back to its setjmp. There it frees the
 * decompressor and returns false, which jpegSize and decodeJpeg turn into a PictureError carrying
 * the message. CMYK and YCCK pictures are decoded as four ink channels and converted to opaque
 * RGBA afterwards.
 */
#include <cstdio>  // jpeglib.h needs FILE
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>

#include "engine/graphics/picture.h"
#include "engine/graphics/picture_codecs.h"

namespace pt::engine {

namespace {

// base must stay the first member: libjpeg hands back only the jpeg_error_mgr pointer, and
// onJpegError casts that pointer to the whole struct.
struct JumpingErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void onJpegError(j_common_ptr info)
{
    auto* errors = reinterpret_cast<JumpingErrorManager*>(info->err);
    (*info->err->format_message)(info, errors->message);
    // Never returns: control resumes at readJpeg's setjmp, which then yields 1.
    std::longjmp(errors->jump, 1);
}

// Warnings (a truncated stream, say) are not the user's business: the decoder carries on.
void ignoreJpegMessage(j_common_ptr) {}

// Reads the header and, when `out` is given, the pixels, with only trivially
// destructible locals so the error jump skips no destructor. Returns false with
// `message` filled on failure.
bool readJpeg(const unsigned char* data, unsigned long size, PictureSize& header, Raster* out, char* message,
              std::size_t messageSize)
{
    jpeg_decompress_struct info;
    JumpingErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onJpegError;
    errors.base.output_message = ignoreJpegMessage;
    errors.message[0] = '\0';
    // Taken a second time, returning 1, when onJpegError jumps back; the message formatted before
    // the jump is then copied out for the caller.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        std::snprintf(message, messageSize, "%s", errors.message);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, size);
    jpeg_read_header(&info, TRUE);
    header.width = info.image_width;
    header.height = info.image_height;
    // A size-only read stops after the header and never allocates pixels.
    if (!out) {
        jpeg_destroy_decompress(&info);
        return true;
    }
    // YCCK is requested as CMYK too, so both arrive as four ink channels in the RGBA buffer and
    // are converted below; libjpeg expands every other colour space straight to RGBA.
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    out->width = static_cast<int>(info.output_width);
    out->height = static_cast<int>(info.output_height);
    out->rgba.resize(static_cast<std::size_t>(out->width) * out->height * 4);
    while (info.output_scanline < info.output_height) {
        // Rows are packed at 4 bytes a pixel, so scanline 10 of a 300-pixel-wide picture starts at
        // byte 10 * 300 * 4 = 12000.
        JSAMPROW row = out->rgba.data() + static_cast<std::size_t>(info.output_scanline) * out->width * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    // Adobe writes CMYK JPEGs inverted; the marker tells.
    const bool inverted = info.saw_Adobe_marker;
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    if (cmyk) {
        // Channels without the marker are flipped first, so that 255 means no ink. Each colour is
        // then scaled by the black channel: c = 255 with k = 128 gives 255 * 128 / 255 = 128.
        // Alpha becomes opaque.
        for (std::size_t i = 0; i + 3 < out->rgba.size(); i += 4) {
            int c = out->rgba[i], m = out->rgba[i + 1], y = out->rgba[i + 2], k = out->rgba[i + 3];
            if (!inverted) {
                c = 255 - c;
                m = 255 - m;
                y = 255 - y;
                k = 255 - k;
            }
            out->rgba[i] = static_cast<std::uint8_t>(c * k / 255);
            out->rgba[i + 1] = static_cast<std::uint8_t>(m * k / 255);
            out->rgba[i + 2] = static_cast<std::uint8_t>(y * k / 255);
            out->rgba[i + 3] = 255;
        }
    }
    return true;
}

}  // namespace

PictureSize jpegSize(std::string_view bytes)
{
    PictureSize size;
    char message[JMSG_LENGTH_MAX] = {};
    if (!readJpeg(reinterpret_cast<const unsigned char*>(bytes.data()),
                  static_cast<unsigned long>(bytes.size()), size, nullptr, message, sizeof message))
        throw PictureError(std::string("Cannot read JPEG picture: ") + message);
    return size;
}

Raster decodeJpeg(std::string_view bytes)
{
    Raster raster;
    PictureSize header;
    char message[JMSG_LENGTH_MAX] = {};
    if (!readJpeg(reinterpret_cast<const unsigned char*>(bytes.data()),
                  static_cast<unsigned long>(bytes.size()), header, &raster, message, sizeof message))
        throw PictureError(std::string("Cannot read JPEG picture: ") + message);
    return raster;
}

}  // namespace pt::engine
