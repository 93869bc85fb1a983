#pragma once

#include "engine/prepared/prepared_report.h"

#include <string>

namespace pt::engine {

struct JpegSettings {
    int quality = 90;
    double dpi = 96;
};

// Every page drawn into its own image of the page's size and encoded as a complete JPEG
// image; the images follow each other in page order (no pages: no bytes).
std::string exportJpeg(const PreparedReport& report, const JpegSettings& settings = {});

}  // namespace pt::engine
