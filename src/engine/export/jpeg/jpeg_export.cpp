#include "engine/export/jpeg/jpeg_export.h"

#include "base/errors.h"
#include "engine/export/jpeg/page_painter.h"

#include <bit>
#include <cstdint>
#include <string_view>
#include <utility>
#include <cstdio>  // jpeglib.h needs FILE
#include <jpeglib.h>
#include <vector>

namespace pt::engine {

namespace {

// libjpeg reports fatal errors through a callback that must not return: the error
// becomes an exception, and the objects below release what libjpeg holds.
[[noreturn]] void onJpegError(j_common_ptr info)
{
    char message[JMSG_LENGTH_MAX];
    info->err->format_message(info, message);
    throw Exception(std::string("JPEG encoding failed: ") + message);
}

void ignoreJpegMessage(j_common_ptr) {}

// The compressed bytes go straight to the end of the export's output through one small
// chunk; libjpeg never allocates (and so never frees) an output buffer of its own.
class BlocksDestination {
public:
    BlocksDestination(j_compress_ptr info, ByteBlocks& out) : out_(out)
    {
        manager_.init_destination = [](j_compress_ptr cinfo) { self(cinfo).startChunk(0); };
        manager_.empty_output_buffer = [](j_compress_ptr cinfo) -> boolean {
            self(cinfo).startChunk(self(cinfo).chunk_.size());
            return TRUE;
        };
        manager_.term_destination = [](j_compress_ptr cinfo) {
            BlocksDestination& d = self(cinfo);
            d.flush(d.chunk_.size() - d.manager_.free_in_buffer);
        };
        info->dest = &manager_;
        info->client_data = this;
    }
    BlocksDestination(const BlocksDestination&) = delete;
    BlocksDestination& operator=(const BlocksDestination&) = delete;

private:
    static BlocksDestination& self(j_compress_ptr cinfo)
    {
        return *static_cast<BlocksDestination*>(cinfo->client_data);
    }

    void flush(std::size_t filled)
    {
        out_.append(std::string_view(reinterpret_cast<const char*>(chunk_.data()), filled));
    }

    // Moves a full chunk (`filled` bytes) into the output and offers the chunk again.
    void startChunk(std::size_t filled)
    {
        flush(filled);
        manager_.next_output_byte = chunk_.data();
        manager_.free_in_buffer = chunk_.size();
    }

    jpeg_destination_mgr manager_{};
    std::vector<JOCTET> chunk_ = std::vector<JOCTET>(64 * 1024);
    ByteBlocks& out_;
};

// A compressor that is destroyed on every way out, errors included.
class Compressor {
public:
    Compressor()
    {
        info_.err = jpeg_std_error(&errors_);
        errors_.error_exit = onJpegError;
        errors_.output_message = ignoreJpegMessage;
        jpeg_create_compress(&info_);
    }
    ~Compressor() { jpeg_destroy_compress(&info_); }
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;

    j_compress_ptr get() { return &info_; }

private:
    jpeg_error_mgr errors_{};
    jpeg_compress_struct info_{};
};

// cairo's RGB24 pixel is a native-endian 32-bit word 0x00RRGGBB; libjpeg-turbo reads
// that layout directly, so the page is encoded from cairo's own rows without a copy.
constexpr J_COLOR_SPACE kCairoRgb24 =
    std::endian::native == std::endian::little ? JCS_EXT_BGRX : JCS_EXT_XRGB;

void encode(cairo_surface_t* surface, int quality, double dpi, ByteBlocks& out)
{
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);

    Compressor compressor;
    j_compress_ptr info = compressor.get();
    BlocksDestination destination(info, out);
    info->image_width = JDIMENSION(width);
    info->image_height = JDIMENSION(height);
    info->input_components = 4;
    info->in_color_space = kCairoRgb24;
    jpeg_set_defaults(info);
    jpeg_set_quality(info, quality, TRUE);
    info->density_unit = 1;  // dots per inch
    info->X_density = info->Y_density = UINT16(dpi);
    jpeg_start_compress(info, TRUE);
    std::vector<JSAMPROW> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[std::size_t(y)] = data + std::size_t(y) * std::size_t(stride);
    while (info->next_scanline < info->image_height)
        jpeg_write_scanlines(info, rows.data() + info->next_scanline,
                             info->image_height - info->next_scanline);
    jpeg_finish_compress(info);
}

}  // namespace

JpegWriter::JpegWriter(const JpegSettings& settings)
    : settings_(settings), painter_(std::make_unique<raster::PagePainter>())
{
}

JpegWriter::~JpegWriter() = default;

void JpegWriter::addPage(const PreparedPage& page)
{
    auto surface = painter_->paint(page, settings_.dpi);
    encode(surface.get(), settings_.quality, settings_.dpi, out_);
}

ByteBlocks JpegWriter::finish() { return std::move(out_); }

void exportJpeg(const PreparedReport& report, ByteBlocks& out, const JpegSettings& settings)
{
    raster::PagePainter painter;
    for (const auto& page : report.pages) {
        auto surface = painter.paint(page, settings.dpi);
        encode(surface.get(), settings.quality, settings.dpi, out);
    }
}

std::string exportJpeg(const PreparedReport& report, const JpegSettings& settings)
{
    ByteBlocks out;
    exportJpeg(report, out, settings);
    return out.joined();
}

}  // namespace pt::engine
