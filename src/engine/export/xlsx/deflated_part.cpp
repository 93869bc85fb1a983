/*
 * Deflates a package part while it is being written. The part's text passes through a zlib
 * raw-deflate stream, and only the compressed bytes are kept, together with the running CRC-32 and
 * uncompressed byte count that the zip entry records. append updates the checksum and size for
 * each slice and then hands the slice to run. run grows the output string and calls deflate until
 * the input is taken. finish drives Z_FINISH through run and then frees the zlib state. Stream
 * owns the z_stream, so deflateEnd runs exactly once per stream however the part is moved.
 */
#include "engine/export/xlsx/deflated_part.h"

#include "base/errors.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace pt::engine::xlsx {

namespace {
constexpr int kLevel = 6;  // what the package gives its other parts
// The output string grows by at least this many bytes, or by half its capacity once that is
// larger.
constexpr std::size_t kOutputStep = 64 * 1024;
}  // namespace

struct DeflatedPart::Stream {
    z_stream z{};
    Stream()
    {
        // negative window bits: raw deflate, as a zip entry holds it
        if (deflateInit2(&z, kLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw Exception("Cannot build the workbook package: deflate");
    }
    ~Stream() { deflateEnd(&z); }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
};

// crc32 with a null buffer gives the checksum's starting value, which every later crc32 call
// extends.
DeflatedPart::DeflatedPart() : stream_(std::make_unique<Stream>()), crc_(std::uint32_t(crc32(0, nullptr, 0)))
{
}
DeflatedPart::~DeflatedPart() = default;
DeflatedPart::DeflatedPart(DeflatedPart&&) noexcept = default;
DeflatedPart& DeflatedPart::operator=(DeflatedPart&&) noexcept = default;

void DeflatedPart::append(std::string_view text)
{
    // After finish, stream_ has been reset, so run would have no zlib state to use.
    if (finished_)
        throw Exception("Cannot build the workbook package: part already finished");
    // zlib counts in 32 bits: a very large piece goes in slices
    constexpr std::size_t kSlice = std::numeric_limits<uInt>::max() / 2;
    while (!text.empty()) {
        const std::string_view slice = text.substr(0, std::min(text.size(), kSlice));
        // The checksum and size cover the uncompressed text, taken before the slice is compressed.
        crc_ = std::uint32_t(crc32(crc_, reinterpret_cast<const Bytef*>(slice.data()), uInt(slice.size())));
        size_ += slice.size();
        run(slice, Z_NO_FLUSH);
        text.remove_prefix(slice.size());
    }
}

void DeflatedPart::finish()
{
    if (finished_)
        return;
    run({}, Z_FINISH);
    finished_ = true;
    // The zlib state is freed as soon as the last output is out. A second finish returns at the
    // check above and never touches the null stream_.
    stream_.reset();
    compressed_.shrink_to_fit();
}

void DeflatedPart::run(std::string_view text, int flush)
{
    z_stream& z = stream_->z;
    // zlib declares next_in as non-const; the cast only meets that type.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = uInt(text.size());
    for (;;) {
        if (compressed_.size() == compressed_.capacity())
            compressed_.reserve(compressed_.capacity() + std::max(compressed_.capacity() / 2, kOutputStep));
        const std::size_t used = compressed_.size();
        const std::size_t room = compressed_.capacity() - used;
        // Resizing to capacity makes the reserved room writable. The resize after deflate trims
        // back to what was written: used 100 and room 65436, with 300 bytes written, leaves
        // avail_out 65136 and size 400.
        compressed_.resize(compressed_.capacity());
        z.next_out = reinterpret_cast<Bytef*>(compressed_.data() + used);
        z.avail_out = uInt(room);
        const int result = deflate(&z, flush);
        compressed_.resize(used + (room - z.avail_out));
        // Only a Z_FINISH call ends the stream, and only once all output has been written.
        if (result == Z_STREAM_END)
            return;
        // Z_BUF_ERROR means deflate could make no progress with this buffer; the loop grows the
        // buffer and calls again.
        if (result != Z_OK && result != Z_BUF_ERROR)
            throw Exception("Cannot build the workbook package: deflate");
        // Without a flush, the work is done once all input is taken and deflate left output room
        // unused. Under Z_FINISH the loop runs on until Z_STREAM_END.
        if (z.avail_in == 0 && z.avail_out != 0 && flush == Z_NO_FLUSH)
            return;
    }
}

}  // namespace pt::engine::xlsx
