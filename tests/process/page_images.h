#pragma once
// Pages of the program's outputs as grey pixels: JPEG pages decoded by djpeg, PDF pages
// rendered by pdftoppm, both at the report's 96 px an inch.

#include <filesystem>
#include <string>
#include <vector>

namespace pt::testing {

// A grey page image: width, height, one byte a pixel.
struct GreyImage {
    int width = 0, height = 0;
    std::string pixels;
    unsigned char at(int x, int y) const;
    // True when some pixel of the rectangle [x0, x1) x [y0, y1), cut to the image, is
    // darker than mid-grey.
    bool dark(int x0, int y0, int x1, int y1) const;
};

// The images of a JPEG file, one a page, cut at their start markers.
std::vector<std::string> jpegPages(const std::string& file);

// One JPEG image decoded; `scratch` is a file to hand it to djpeg through.
GreyImage decodeJpeg(const std::string& jpeg, const std::filesystem::path& scratch);

// Page `page` (from 1) of a PDF file rendered at 96 dpi.
GreyImage renderPdfPage(const std::string& pdf, int page);

}  // namespace pt::testing
