#pragma once

#include "base/byte_blocks.h"
#include "engine/prepared/prepared_report.h"

#include <string>

namespace pt::engine {

struct JpegSettings {
    int quality = 90;
    double dpi = 96;
};

// Every page drawn into its own image of the page's size and encoded as a complete JPEG
// image; the images follow each other in page order (no pages: no bytes). Each page's
// image goes straight to the end of `out`, so the export holds the file and one page.
void exportJpeg(const PreparedReport& report, ByteBlocks& out, const JpegSettings& settings = {});

// The same bytes in one string.
std::string exportJpeg(const PreparedReport& report, const JpegSettings& settings = {});

}  // namespace pt::engine
