#include "engine/export/xlsx/zip_package.h"

#include "base/errors.h"

#include <zip.h>

#include <memory>

namespace pt::engine::xlsx {

namespace {

struct SourceFree {
    void operator()(zip_source_t* s) const { zip_source_free(s); }
};
using SourcePtr = std::unique_ptr<zip_source_t, SourceFree>;

[[noreturn]] void fail(const std::string& what, zip_error_t* error)
{
    std::string message = "Cannot build the workbook package: " + what;
    if (error && zip_error_strerror(error))
        message += std::string(" (") + zip_error_strerror(error) + ")";
    throw Exception(message);
}

}  // namespace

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

    for (const auto& [name, content] : parts_) {
        zip_source_t* part = zip_source_buffer(archive, content.data(), content.size(), 0);
        zip_int64_t index = part ? zip_file_add(archive, name.c_str(), part, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            zip_source_free(part);
            zip_discard(archive);
            fail(name, nullptr);
        }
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
    if (zip_source_stat(buffer.get(), &stat) < 0 || !(stat.valid & ZIP_STAT_SIZE))
        fail("size", zip_source_error(buffer.get()));
    if (zip_source_open(buffer.get()) < 0)
        fail("read back", zip_source_error(buffer.get()));
    std::string out(std::size_t(stat.size), '\0');
    std::size_t filled = 0;
    zip_int64_t n = 0;
    while (filled < out.size() &&
           (n = zip_source_read(buffer.get(), out.data() + filled, out.size() - filled)) > 0)
        filled += std::size_t(n);
    zip_source_close(buffer.get());
    if (filled != out.size())
        throw Exception("Cannot build the workbook package: read back");
    return out;
}

}  // namespace pt::engine::xlsx
