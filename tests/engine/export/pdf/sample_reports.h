#pragma once
// Prepared reports shared by the PDF tests and the benchmark.

#include "engine/prepared/prepared_report.h"

#include <string>

namespace pt::engine::testing {

// The draft watermark as the report stage adds it: first item, 45 degrees, light grey.
PreparedItem watermarkItem(const PreparedPage& page, int pageNumber);

// A budget listing of `pages` pages with a title, column heads, rows and a footer.
PreparedReport budgetReport(int pages, bool draft = false);

// A small JPEG of one colour, made with libjpeg.
std::string solidJpeg(int width, int height, Color color);

}  // namespace pt::engine::testing
