#pragma once
// A headless Chromium screenshot of an HTML document, read back as RGB pixels.

#include "engine/prepared/prepared_report.h"

#include <png.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace pt::engine::testing {

struct Image {
    int width = 0, height = 0;
    std::vector<png_byte> rgb;
    std::string log;  // the browser's output, for failure messages
    const png_byte* at(int x, int y) const
    {
        return &rgb[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3];
    }
    bool is(int x, int y, int r, int g, int b, int tolerance = 8) const
    {
        const png_byte* p = at(x, y);
        return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance &&
               std::abs(p[2] - b) <= tolerance;
    }
};

bool haveChromium();

// The document as a 900 x 1200 window shows it; an empty image when the browser failed.
Image screenshot(const std::string& html);

// The document printed by the browser to a PDF file at `pdf`; returns the browser's output.
std::string printToPdf(const std::string& html, const std::string& pdf);

// Bounding box of the pixels of one colour (within `tolerance`); empty when there are none.
Rect findColour(const Image& image, int r, int g, int b, int tolerance = 2);

}  // namespace pt::engine::testing
