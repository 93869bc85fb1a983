/*
 * Builds the archive with libzip in an in-memory buffer and reads it back as a string. Plain parts
 * are added as buffers and deflated by libzip. Deflated parts come through a callback source that
 * reports already compressed data with its method, sizes and CRC, so libzip writes those bytes
 * unchanged. bytes() leaves the stored parts as they are and can build the archive again.
 */
#include "engine/export/xlsx/zip_package.h"

#include "base/errors.h"

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace pt::engine::xlsx {

namespace {

struct SourceFree {
    void operator()(zip_source_t* s) const { zip_source_free(s); }
};
using SourcePtr = std::unique_ptr<zip_source_t, SourceFree>;

// libzip's message is appended only when an error object with a message is passed; callers with
// none pass null.
[[noreturn]] void fail(const std::string& what, zip_error_t* error)
{
    std::string message = "Cannot build the workbook package: " + what;
    if (error && zip_error_strerror(error))
        message += std::string(" (") + zip_error_strerror(error) + ")";
    throw Exception(message);
}

// The state libzip's callback reads: the part and where the reading stands.
struct DeflatedReader {
    // A reference: the part must outlive the source, which holds in bytes() because parts_ is
    // untouched until zip_close has read everything.
    const DeflatedPart& part;
    std::size_t position = 0;
    zip_error_t error{};
};

zip_int64_t readDeflated(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto* reader = static_cast<DeflatedReader*>(state);
    const std::string& bytes = reader->part.compressed();
    switch (command) {
    // Open rewinds, so the same source can be read again from the start.
    case ZIP_SOURCE_OPEN: reader->position = 0; return 0;
    case ZIP_SOURCE_READ: {
        // Copies at most `length` bytes from the current position; at the end n is 0, which marks
        // end of data. With 10 bytes left and length 4096, the reads return 10, then 0.
        const std::size_t n = std::min<std::size_t>(std::size_t(length), bytes.size() - reader->position);
        if (n > 0)
            std::memcpy(data, bytes.data() + reader->position, n);
        reader->position += n;
        return zip_int64_t(n);
    }
    case ZIP_SOURCE_CLOSE: return 0;
    case ZIP_SOURCE_STAT: {
        auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &reader->error);
        if (!stat)
            return -1;
        zip_stat_init(stat);
        // compressed data with its method, sizes and checksum: libzip copies it as it is
        stat->valid |= ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
        stat->size = reader->part.size();
        stat->comp_size = bytes.size();
        stat->comp_method = ZIP_CM_DEFLATE;
        stat->crc = reader->part.crc();
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR: return zip_error_to_data(&reader->error, data, length);
    // The source owns the reader from creation on; this is where it is deleted.
    case ZIP_SOURCE_FREE: delete reader; return 0;
    case ZIP_SOURCE_SUPPORTS: return ZIP_SOURCE_SUPPORTS_READABLE;
    // Every other command, seek included, fails with ZIP_ER_OPNOTSUPP, in line with the
    // readable-only SUPPORTS answer.
    default: zip_error_set(&reader->error, ZIP_ER_OPNOTSUPP, 0); return -1;
    }
}

}  // namespace

void ZipPackage::add(std::string name, DeflatedPart content)
{
    // Finished here so that deflatedPartSource, which refuses an unfinished part, accepts it
    // later.
    content.finish();
    parts_.push_back({std::move(name), {}, std::move(content)});
}

zip_source* deflatedPartSource(const DeflatedPart& part, zip_error* error)
{
    if (!part.finished())
        throw Exception("Cannot build the workbook package: part not finished");
    // The reader stays in the unique_ptr until the source exists; if creation fails, it is freed
    // here.
    auto reader = std::make_unique<DeflatedReader>(DeflatedReader{part});
    zip_error_init(&reader->error);
    zip_source_t* source = zip_source_function_create(readDeflated, reader.get(), error);
    if (source)
        reader.release();  // freed by the source's ZIP_SOURCE_FREE
    return source;
}

std::string ZipPackage::bytes() const
{
    zip_error_t error;
    zip_error_init(&error);
    SourcePtr buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!buffer)
        fail("buffer", &error);
    zip_source_keep(buffer.get());  // the archive releases its reference on close

    zip_t* archive = zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error);
    if (!archive)
        fail("open", &error);

    for (const auto& part : parts_) {
        zip_source_t* source = part.deflated
                                   ? deflatedPartSource(*part.deflated, zip_get_error(archive))
                                   : zip_source_buffer(archive, part.plain.data(), part.plain.size(), 0);
        // On failure the source is freed, the archive is discarded and the part's name is
        // reported.
        zip_int64_t index = source ? zip_file_add(archive, part.name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            zip_source_free(source);
            zip_discard(archive);
            fail(part.name, nullptr);
        }
        // a deflated part keeps the default method, so that libzip takes its data as it is
        if (!part.deflated)
            zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 6);
        zip_file_set_mtime(archive, zip_uint64_t(index), 315532800 /* 1980-01-01 */, 0);
    }
    if (zip_close(archive) != 0) {
        std::string reason = zip_strerror(archive);
        zip_discard(archive);
        throw Exception("Cannot build the workbook package: " + reason);
    }

    // The archive is read back once, straight into a string of its size.
    zip_stat_t stat;
    zip_stat_init(&stat);
    // A stat without a valid size counts as failure, like a failed call.
    if (zip_source_stat(buffer.get(), &stat) < 0 || !(stat.valid & ZIP_STAT_SIZE))
        fail("size", zip_source_error(buffer.get()));
    if (zip_source_open(buffer.get()) < 0)
        fail("read back", zip_source_error(buffer.get()));
    std::string out(std::size_t(stat.size), '\0');
    std::size_t filled = 0;
    zip_int64_t n = 0;
    // Reads until the string is full or the source returns 0 or an error; a short total throws
    // below.
    while (filled < out.size() &&
           (n = zip_source_read(buffer.get(), out.data() + filled, out.size() - filled)) > 0)
        filled += std::size_t(n);
    zip_source_close(buffer.get());
    if (filled != out.size())
        throw Exception("Cannot build the workbook package: read back");
    return out;
}

}  // namespace pt::engine::xlsx
