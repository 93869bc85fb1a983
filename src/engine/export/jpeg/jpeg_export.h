#pragma once

#include "base/byte_blocks.h"
#include "engine/export/document_writer.h"
#include "engine/prepared/prepared_report.h"

#include <memory>
#include <string>

namespace pt::engine {

struct JpegSettings {
    int quality = 90;
    double dpi = 96;
};

namespace raster {
class PagePainter;
}

// Every page drawn into its own image of the page's size and encoded as a complete JPEG
// image; the images follow each other in page order (no pages: no bytes). Each page's
// image goes straight to the end of the output, so the writer holds the file and one
// page.
class JpegWriter final : public DocumentWriter {
public:
    explicit JpegWriter(const JpegSettings& settings = {});
    ~JpegWriter() override;
    JpegWriter(const JpegWriter&) = delete;
    JpegWriter& operator=(const JpegWriter&) = delete;

    void addPage(const PreparedPage& page) override;
    ByteBlocks finish() override;

private:
    JpegSettings settings_;
    std::unique_ptr<raster::PagePainter> painter_;
    ByteBlocks out_;
};

// The images of a whole report, to the end of `out`.
void exportJpeg(const PreparedReport& report, ByteBlocks& out, const JpegSettings& settings = {});

// The same bytes in one string.
std::string exportJpeg(const PreparedReport& report, const JpegSettings& settings = {});

}  // namespace pt::engine
