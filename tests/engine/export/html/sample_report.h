#pragma once
// A small two-page prepared report built by hand: text with frames and fills, a line,
// a picture, a shape, a barcode and a draft watermark.

#include "engine/prepared/prepared_report.h"

#include <string>

namespace pt::engine::testing {

// Where the sample puts the items the tests look for, page px.
inline constexpr Rect kBlueBox{38, 100, 200, 40};    // filled #0000FF, red frame
inline constexpr Rect kGreenBox{347, 541, 100, 40};  // filled #00FF00, under the watermark's path
inline constexpr Rect kPictureBox{500, 100, 100, 100};

// A text item whose lines start at the box's top-left gap (or end at its right gap).
PreparedItem textItem(const std::string& text, Rect box, double sizePt = 10, HAlign align = HAlign::Left);

PreparedReport sampleReport();

}  // namespace pt::engine::testing
